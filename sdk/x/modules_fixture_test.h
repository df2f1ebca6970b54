// sdk/x/modules_fixture_test.h — what the module tests share: the notation of the message tables, read back from
// the compiled descriptors, and a registry and signing context set up as the operator's encoding has them.
#pragma once
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/codec/types/options.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/tx/records/interfaces.h"
#include "sdk/types/tx/records/register.h"
#include "sdk/x/bank/types/codec.h"
#include "sdk/x/distribution/types/codec.h"
#include "sdk/x/slashing/types/codec.h"
#include "sdk/x/staking/types/codec.h"
#include "sdk/x/tx/signing/aminojson/amino_options.h"
#include "sdk/x/tx/signing/context.h"

namespace sdk::x::fixture {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;

inline constexpr const char* kBankTx = "cosmos/bank/v1beta1/tx.proto";
inline constexpr const char* kStakingTx = "cosmos/staking/v1beta1/tx.proto";
inline constexpr const char* kDistrTx = "cosmos/distribution/v1beta1/tx.proto";
inline constexpr const char* kSlashingTx = "cosmos/slashing/v1beta1/tx.proto";

inline const Descriptor* Find(const std::string& full_name) {
  return DescriptorPool::generated_pool()->FindMessageTypeByName(full_name);
}

// What a field's options say, in the notation of the message tables: type (or the scalar's kind),
// then nn, keep, lc, the amino field or oneof name, deprecated.
inline std::string Describe(const FieldDescriptor& field) {
  namespace aminojson = x::tx::signing::aminojson;
  std::vector<std::string> parts = {std::to_string(field.number()), field.name()};
  if (field.is_repeated()) parts.push_back("repeated");
  const std::string scalar = codec::types::Scalar(field);
  const std::string custom = codec::types::CustomType(field);
  if (field.type() == FieldDescriptor::TYPE_BYTES) parts.push_back("bytes");
  if (scalar == codec::types::kScalarAddress) {
    parts.push_back("acc");
  } else if (scalar == codec::types::kScalarValidatorAddress) {
    parts.push_back("val");
  } else if (scalar == codec::types::kScalarInt) {
    parts.push_back(custom == codec::types::kIntCustomType ? "Int" : "Int(customtype " + custom + ")");
  } else if (scalar == codec::types::kScalarDec) {
    parts.push_back(custom == codec::types::kDecCustomType ? "Dec" : "Dec(customtype " + custom + ")");
  } else if (!scalar.empty() || !custom.empty()) {
    parts.push_back("scalar " + scalar + " customtype " + custom);
  } else if (field.message_type() != nullptr) {
    parts.push_back(field.message_type()->name());
  } else if (field.enum_type() != nullptr) {
    parts.push_back(field.enum_type()->name());
  } else if (field.type() != FieldDescriptor::TYPE_BYTES) {
    parts.push_back(field.type_name());
  }
  if (codec::types::IsNonNullable(field)) parts.push_back("nn");
  if (aminojson::DontOmitEmpty(field)) parts.push_back("keep");
  if (const auto encoding = aminojson::FieldEncoding(field); !encoding.empty()) {
    parts.push_back(encoding == "legacy_coins" ? "lc" : "encoding=" + encoding);
  }
  if (const auto name = aminojson::FieldName(field); !name.empty()) parts.push_back("name=" + name);
  if (const auto name = aminojson::OneofName(field); !name.empty()) parts.push_back("oneof=" + name);
  if (field.options().deprecated()) parts.push_back("deprecated");
  return fmt::format("{}", fmt::join(parts, " "));
}

inline std::string Describe(const Descriptor& message) {
  std::vector<std::string> fields;
  for (int i = 0; i < message.field_count(); ++i) fields.push_back(Describe(*message.field(i)));
  return fmt::format("{}", fmt::join(fields, "; "));
}

// One row of a message table.
struct Schema {
  const char* full_name;
  const char* file;
  const char* signer;  // the signer fields joined by ","
  const char* amino_name;
  const char* fields;
};

inline void ExpectSchemas(std::span<const Schema> rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.full_name);
    const Descriptor* message = Find(row.full_name);
    ASSERT_NE(message, nullptr) << "not compiled";
    EXPECT_EQ(message->file()->name(), row.file);
    EXPECT_EQ(fmt::format("{}", fmt::join(codec::types::SignerFields(*message), ",")), row.signer);
    EXPECT_EQ(x::tx::signing::aminojson::AminoName(*message), row.amino_name);
    EXPECT_EQ(Describe(*message), row.fields);
  }
}

// Every message of the schema file is a row of the table.
inline void ExpectFileHoldsOnly(const char* path, std::span<const Schema> rows) {
  const auto* file = DescriptorPool::generated_pool()->FindFileByName(path);
  ASSERT_NE(file, nullptr) << path;
  for (int i = 0; i < file->message_type_count(); ++i) {
    const std::string name = file->message_type(i)->full_name();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Schema& s) { return name == s.full_name; })) << name;
  }
}

// A module's Msg service: its methods in declaration order.
struct Service {
  const char* name;
  const char* file;
  std::vector<std::string> methods;
};

// The package of a service's full name, with the trailing point.
inline std::string PackageOf(const Service& service) {
  const std::string name = service.name;
  return name.substr(0, name.rfind('.') + 1);
}

inline void ExpectService(const Service& expected) {
  const auto* service = DescriptorPool::generated_pool()->FindServiceByName(expected.name);
  ASSERT_NE(service, nullptr) << expected.name;
  EXPECT_EQ(service->file()->name(), expected.file);
  EXPECT_TRUE(codec::types::IsMsgService(*service));
  ASSERT_EQ(service->method_count(), static_cast<int>(expected.methods.size()));
  for (int i = 0; i < service->method_count(); ++i) {
    const auto* method = service->method(i);
    EXPECT_EQ(method->name(), expected.methods[i]);
    EXPECT_EQ(method->input_type()->full_name(), PackageOf(expected) + "Msg" + expected.methods[i]);
    EXPECT_EQ(method->output_type()->full_name(), PackageOf(expected) + "Msg" + expected.methods[i] + "Response");
  }
}

// The type URLs of every request, or of every response, of a service.
inline std::vector<std::string> ServiceURLs(const Service& service, bool responses) {
  std::vector<std::string> urls;
  for (const auto& method : service.methods) {
    urls.push_back("/" + PackageOf(service) + "Msg" + method + (responses ? "Response" : ""));
  }
  return urls;
}

inline std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A registry as the operator's encoding set-up has it when the module registrations run: the Msg and
// MsgResponse interfaces named, the public keys known, the four modules registered.
class Registrations : public testing::Test {
 protected:
  Registrations() : registry_(codec::types::InterfaceRegistry::New()) {
    registry_->RegisterInterface<codec::types::Msg>("cosmos.base.v1beta1.Msg");
    sdk::types::tx::records::RegisterInterfaces(*registry_);
    registry_->RegisterInterface<crypto::types::PubKey, crypto::keys::hybrid::ConsensusPubKey>("cosmos.crypto.PubKey");
    RegisterModules();
  }

  void RegisterModules() {
    bank::types::RegisterInterfaces(*registry_);
    staking::types::RegisterInterfaces(*registry_);
    distribution::types::RegisterInterfaces(*registry_);
    slashing::types::RegisterInterfaces(*registry_);
  }

  // Every request of the service resolves as a Msg, every response as a MsgResponse, to its own type.
  void ExpectRegistered(const Service& service) {
    const auto msgs = registry_->ListImplementations("cosmos.base.v1beta1.Msg");
    const auto responses = registry_->ListImplementations("cosmos.tx.v1beta1.MsgResponse");
    for (bool response : {false, true}) {
      for (const auto& url : ServiceURLs(service, response)) {
        SCOPED_TRACE(url);
        const auto& listed = response ? responses : msgs;
        EXPECT_NE(std::find(listed.begin(), listed.end(), url), listed.end());
        const auto resolved = registry_->Resolve(url);
        ASSERT_TRUE(resolved.has_value()) << resolved.error().text();
        EXPECT_EQ("/" + (*resolved)->TypeName(), url);
      }
    }
  }

  std::unique_ptr<codec::types::InterfaceRegistry> registry_;
};

// The four tx files alone, so that checking their services sees nothing else.
class TxFiles final : public x::tx::signing::ProtoFileResolver {
 public:
  platform::Result<const Descriptor*> FindDescriptorByName(std::string_view full_name) const override {
    return x::tx::signing::GlobalFiles()->FindDescriptorByName(full_name);
  }
  platform::Result<const google::protobuf::FileDescriptor*> FindFileByPath(std::string_view path) const override {
    return x::tx::signing::GlobalFiles()->FindFileByPath(path);
  }
  void RangeFiles(const std::function<bool(const google::protobuf::FileDescriptor&)>& visit) const override {
    for (const char* path : {kBankTx, kStakingTx, kDistrTx, kSlashingTx}) {
      if (!visit(*DescriptorPool::generated_pool()->FindFileByName(path))) return;
    }
  }
};

// A signing context over the four tx files with the operator's bech32 codecs, and one signer's addresses.
class Signers : public testing::Test {
 protected:
  Signers() {
    x::tx::signing::Options options;
    options.file_resolver = std::make_shared<TxFiles>();
    options.address_codec = std::make_shared<sdk::types::Bech32Codec>("cosmos");
    options.validator_address_codec = std::make_shared<sdk::types::Bech32Codec>("cosmosvaloper");
    context_ = std::move(*x::tx::signing::NewContext(std::move(options)));
  }

  // Each message is signed by the one signer.
  void ExpectSignedByTheAccount(std::initializer_list<const google::protobuf::Message*> messages) {
    for (const auto* message : messages) {
      SCOPED_TRACE(message->GetDescriptor()->full_name());
      const auto signers = context_->GetSigners(*message);
      ASSERT_TRUE(signers.has_value()) << signers.error().text();
      EXPECT_EQ(*signers, std::vector<platform::Bytes>{account_bytes_});
    }
  }

  const platform::Bytes account_bytes_ = platform::Bytes(32, 0x5a);
  const std::string account_ = *sdk::types::Bech32Codec("cosmos").BytesToString(account_bytes_);
  const std::string operator_ = *sdk::types::Bech32Codec("cosmosvaloper").BytesToString(account_bytes_);
  std::unique_ptr<x::tx::signing::Context> context_;
};

// Protobuf wire pieces written out by hand.
inline std::string Field(int number, const std::string& body) {
  EXPECT_LT(body.size(), 128u);
  return std::string{static_cast<char>(number << 3 | 2), static_cast<char>(body.size())} + body;
}

inline std::string Encoded(const google::protobuf::Message& message) {
  auto bytes = codec::types::Marshal(message);
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text();
  return bytes ? platform::ToString(*bytes) : "";
}

// A 32-byte address under the account and the validator-operator prefixes.
struct Addresses {
  platform::Bytes bytes = platform::Bytes(32, 0x11);
  std::string acc = *sdk::types::Bech32Codec("cosmos").BytesToString(bytes);
  std::string val = *sdk::types::Bech32Codec("cosmosvaloper").BytesToString(bytes);
};

// An encoded message beside the bytes its field table gives.
struct EncodingCase {
  const google::protobuf::Message* message;
  std::string bytes;
};

inline void ExpectEncodings(std::initializer_list<EncodingCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message->GetDescriptor()->full_name() + " " + c.message->ShortDebugString());
    EXPECT_EQ(Encoded(*c.message), c.bytes);
  }
}

}  // namespace sdk::x::fixture
