// Messages the encoder meets only through descriptors found at run time: module accounts, multisig
// keys and the Any values inside them.
#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include "amino/amino.pb.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"
#include "vyrop/test/aminojson.pb.h"

namespace sdk::x::tx::signing::aminojson {
namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::DynamicMessageFactory;
using google::protobuf::FieldDescriptorProto;
using google::protobuf::FileDescriptorProto;
using google::protobuf::Message;

// A message or enum type name needs a leading dot to be taken as fully qualified. Singular proto3
// fields carry the optional label in a descriptor too, so that label does not give them presence.
void AddField(google::protobuf::DescriptorProto& message, const std::string& name, int number,
              FieldDescriptorProto::Type type, const std::string& typeName = "", bool repeated = false) {
  auto* field = message.add_field();
  field->set_name(name);
  field->set_number(number);
  field->set_type(type);
  field->set_label(repeated ? FieldDescriptorProto::LABEL_REPEATED : FieldDescriptorProto::LABEL_OPTIONAL);
  if (!typeName.empty()) field->set_type_name(typeName);
}

// A pool with the account and multisig schemas, and a resolver that looks there first.
class RuntimeSchemas : public signing::ProtoFileResolver {
 public:
  // Any must enter the pool first: the pool starts empty, and BuildFile rejects a file whose
  // dependency it does not hold. The copy also makes this pool's Any a different descriptor from
  // the compiled one, so Any members of these schemas become dynamic messages and reach
  // marshalDynamic.
  RuntimeSchemas() {
    FileDescriptorProto any;
    google::protobuf::Any::descriptor()->file()->CopyTo(&any);
    pool_.BuildFile(any);

    FileDescriptorProto auth;
    auth.set_name("runtime/auth.proto");
    auth.set_package("cosmos.auth.v1beta1");
    auth.set_syntax("proto3");
    auth.add_dependency("google/protobuf/any.proto");
    auto* base = auth.add_message_type();
    base->set_name("BaseAccount");
    AddField(*base, "address", 1, FieldDescriptorProto::TYPE_STRING);
    AddField(*base, "pub_key", 2, FieldDescriptorProto::TYPE_MESSAGE, ".google.protobuf.Any");
    AddField(*base, "account_number", 3, FieldDescriptorProto::TYPE_UINT64);
    AddField(*base, "sequence", 4, FieldDescriptorProto::TYPE_UINT64);
    auto* module = auth.add_message_type();
    module->set_name("ModuleAccount");
    // The options are set through the compiled extensions, the same ones the encoder reads back
    // with GetExtension.
    module->mutable_options()->SetExtension(amino::name, "cosmos-sdk/ModuleAccount");
    module->mutable_options()->SetExtension(amino::message_encoding, "module_account");
    AddField(*module, "base_account", 1, FieldDescriptorProto::TYPE_MESSAGE, ".cosmos.auth.v1beta1.BaseAccount");
    AddField(*module, "name", 2, FieldDescriptorProto::TYPE_STRING);
    AddField(*module, "permissions", 3, FieldDescriptorProto::TYPE_STRING, "", true);
    // Asks for the module_account encoding under another message name, to reach that encoder's
    // check of the full name.
    auto* fake = auth.add_message_type();
    fake->set_name("NotModule");
    fake->mutable_options()->SetExtension(amino::message_encoding, "module_account");
    fake->mutable_options()->SetExtension(amino::name, "x/NotModule");
    // A type of the compiled package that only this pool knows.
    auto* runtime_only = auth.add_message_type();
    runtime_only->set_name("RuntimeOnly");
    runtime_only->mutable_options()->SetExtension(amino::name, "x/RuntimeOnly");
    AddField(*runtime_only, "name", 1, FieldDescriptorProto::TYPE_STRING);
    // BuildFile returns null for a schema it rejects. EXPECT is used because the ASSERT macros
    // return from the function and cannot stand in a constructor.
    EXPECT_NE(pool_.BuildFile(auth), nullptr);

    FileDescriptorProto multisig;
    multisig.set_name("runtime/multisig.proto");
    multisig.set_package("cosmos.crypto.multisig");
    multisig.set_syntax("proto3");
    multisig.add_dependency("google/protobuf/any.proto");
    auto* key = multisig.add_message_type();
    key->set_name("LegacyAminoPubKey");
    key->mutable_options()->SetExtension(amino::name, "tendermint/PubKeyMultisigThreshold");
    key->mutable_options()->SetExtension(amino::message_encoding, "threshold_string");
    AddField(*key, "threshold", 1, FieldDescriptorProto::TYPE_UINT32);
    AddField(*key, "public_keys", 2, FieldDescriptorProto::TYPE_MESSAGE, ".google.protobuf.Any", true);
    // Index 1 is public_keys, the second field added. The threshold_string encoder writes
    // "pubkeys" itself, so this option is not consulted while that encoder handles the message.
    key->mutable_field(1)->mutable_options()->SetExtension(amino::field_name, "pubkeys");
    EXPECT_NE(pool_.BuildFile(multisig), nullptr);
  }

  // The test's own pool wins when both know a name. The generated pool is still needed for
  // compiled types such as the Key packed by PackKey.
  platform::Result<const google::protobuf::Descriptor*> FindDescriptorByName(std::string_view name) const override {
    if (const auto* desc = pool_.FindMessageTypeByName(std::string(name))) return desc;
    if (const auto* desc = DescriptorPool::generated_pool()->FindMessageTypeByName(std::string(name))) return desc;
    return platform::Error("proto: not found");
  }
  // Paths are always refused; unpacking an Any asks the resolver by message name only.
  platform::Result<const google::protobuf::FileDescriptor*> FindFileByPath(std::string_view) const override {
    return platform::Error("proto: not found");
  }
  void RangeFiles(const std::function<bool(const google::protobuf::FileDescriptor&)>&) const override {}

  // The name must be in pool_, as there is no check for a null descriptor. The caller owns the
  // message but must release it before this object, whose factory holds its type data.
  std::unique_ptr<Message> New(const std::string& name) {
    return std::unique_ptr<Message>(factory_.GetPrototype(pool_.FindMessageTypeByName(name))->New());
  }

 private:
  // Declared before the factory, so it is destroyed after it; the factory's message types refer to
  // descriptors in this pool.
  DescriptorPool pool_;
  DynamicMessageFactory factory_;
};

// Folds a failure into the returned string, so a test can compare success and error in the same
// way.
std::string Json(const Encoder& enc, const Message& message) {
  auto bytes = enc.Marshal(message);
  if (!bytes) return "error: " + bytes.error().text();
  return platform::ToString(*bytes);
}

// The field must exist and be a string or bytes field, otherwise Reflection aborts.
void SetString(Message& m, const std::string& field, const std::string& value) {
  m.GetReflection()->SetString(&m, m.GetDescriptor()->FindFieldByName(field), value);
}

class DynamicMessages : public ::testing::Test {
 protected:
  // Must stay above enc, whose initializer uses it. Messages made in a test body are locals and
  // are gone before the fixture releases the schemas.
  std::shared_ptr<RuntimeSchemas> schemas = std::make_shared<RuntimeSchemas>();
  // The null type resolver makes NewEncoder fall back to the global compiled types; only the file
  // resolver is replaced.
  Encoder enc = NewEncoder(EncoderOptions{"", false, false, false, false, nullptr, schemas});
};

TEST_F(DynamicMessages, ModuleAccount) {
  auto account = schemas->New("cosmos.auth.v1beta1.ModuleAccount");
  // Leaves base_account unset, so the expected text shows the zero address and numbers and null
  // permissions.
  SetString(*account, "name", "fee");
  EXPECT_EQ(Json(enc, *account), R"({"type":"cosmos-sdk/ModuleAccount","value":{"account_number":0,"address":"",)"
                                 R"("name":"fee","permissions":null,"public_key":"","sequence":0}})");

  const auto* refl = account->GetReflection();
  const auto* desc = account->GetDescriptor();
  refl->AddString(account.get(), desc->FindFieldByName("permissions"), "minter");
  refl->AddString(account.get(), desc->FindFieldByName("permissions"), "<burner>");
  Message* base = refl->MutableMessage(account.get(), desc->FindFieldByName("base_account"));
  SetString(*base, "address", "cosmos1x");
  // The largest uint64 would change if it passed through a signed integer or a double; it is
  // expected bare and complete.
  base->GetReflection()->SetUInt64(base, base->GetDescriptor()->FindFieldByName("account_number"), 18446744073709551615ull);
  base->GetReflection()->SetUInt64(base, base->GetDescriptor()->FindFieldByName("sequence"), 3);
  EXPECT_EQ(Json(enc, *account), R"({"type":"cosmos-sdk/ModuleAccount","value":{"account_number":18446744073709551615,)"
                                 R"("address":"cosmos1x","name":"fee","permissions":["minter","\u003cburner\u003e"],)"
                                 R"("public_key":"","sequence":3}})");

  EXPECT_EQ(Json(enc, *schemas->New("cosmos.auth.v1beta1.NotModule")),
            "error: moduleAccountEncoder: msg not a auth.ModuleAccount");
}

// Sets the URL by hand because PackFrom would put type.googleapis.com before the slash, while the
// encoder removes just one leading character to get the name.
google::protobuf::Any PackKey(const std::string& bytes) {
  vyrop::test::aminojson::Key key;
  key.set_key(bytes);
  google::protobuf::Any any;
  any.set_type_url("/vyrop.test.aminojson.Key");
  any.set_value(key.SerializeAsString());
  return any;
}

TEST_F(DynamicMessages, ThresholdStringAndDynamicAnyMembers) {
  auto key = schemas->New("cosmos.crypto.multisig.LegacyAminoPubKey");
  // An empty key list gives [] here, not the null that WriteValue writes for other empty lists.
  EXPECT_EQ(Json(enc, *key), R"({"type":"tendermint/PubKeyMultisigThreshold","value":{"pubkeys":[],"threshold":"0"}})");

  const auto* refl = key->GetReflection();
  const auto* desc = key->GetDescriptor();
  refl->SetUInt32(key.get(), desc->FindFieldByName("threshold"), 2);
  // The bytes travel as C strings, so a key used here must not contain a zero byte.
  for (const char* bytes : {"\x01\x02\x03", "\x04"}) {
    Message* member = refl->AddMessage(key.get(), desc->FindFieldByName("public_keys"));
    // The compiled Any and this pool's Any have different descriptors, which CopyFrom does not
    // accept, so the value crosses over as wire bytes.
    ASSERT_TRUE(member->ParseFromString(PackKey(bytes).SerializeAsString()));
  }
  // Bytes 01 02 03 give AQID and 04 gives BA==, in the order added. The members show a type URL
  // because Key has no amino name and content of an Any must still be labelled.
  EXPECT_EQ(Json(enc, *key), R"({"type":"tendermint/PubKeyMultisigThreshold","value":{"pubkeys":)"
                             R"([{"type":"/vyrop.test.aminojson.Key","value":"AQID"},)"
                             R"({"type":"/vyrop.test.aminojson.Key","value":"BA=="}],"threshold":"2"}})");

  // One member that cannot be resolved fails the whole message. The URL appears without its slash,
  // since marshalDynamic passes the shortened name for the error too.
  Message* unknown = refl->AddMessage(key.get(), desc->FindFieldByName("public_keys"));
  SetString(*unknown, "type_url", "/nope.Key");
  EXPECT_EQ(Json(enc, *key), "error: can't resolve type URL nope.Key: proto: not found");

}

// Holder is compiled, so its Any has the compiled class and takes marshalAny's own path, not
// marshalDynamic.
TEST_F(DynamicMessages, ConcreteAnyFallsBackToTheFileResolver) {
  auto account = schemas->New("cosmos.auth.v1beta1.ModuleAccount");
  SetString(*account, "name", "bonded");
  google::protobuf::Any any;
  any.set_type_url("/cosmos.auth.v1beta1.ModuleAccount");
  any.set_value(account->SerializeAsString());
  vyrop::test::aminojson::Holder holder;
  *holder.mutable_packed() = any;
  EXPECT_EQ(Json(enc, holder), R"({"coins":null,"kept":"0","packed":{"type":"cosmos-sdk/ModuleAccount","value":)"
                               R"({"account_number":0,"address":"","name":"bonded","permissions":null,)"
                               R"("public_key":"","sequence":0}},"tags":null})");

  // The compiled types do not hold a type this resolver alone knows.
  auto runtime_only = schemas->New("cosmos.auth.v1beta1.RuntimeOnly");
  SetString(*runtime_only, "name", "bonded");
  holder.mutable_packed()->set_type_url("/cosmos.auth.v1beta1.RuntimeOnly");
  holder.mutable_packed()->set_value(runtime_only->SerializeAsString());
  EXPECT_EQ(Json(enc, holder), R"({"coins":null,"kept":"0","packed":{"type":"x/RuntimeOnly","value":)"
                               R"({"name":"bonded"}},"tags":null})");
  // The same message fails with the default file resolver, which shows that the custom one
  // supplied the type. Here the error keeps the slash, as marshalAny passes on the whole URL.
  EXPECT_EQ(Json(NewEncoder(), holder),
            "error: can't resolve type URL /cosmos.auth.v1beta1.RuntimeOnly: proto: not found");
}

}  // namespace
}  // namespace sdk::x::tx::signing::aminojson
