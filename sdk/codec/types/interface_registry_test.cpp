/*
 * Exercises the interface registry from registration to unpacking: which types may stand for an
 * interface, how a packed Any becomes a typed value, and where unpacking gives up. Small helpers
 * pack generated test messages into Any values, and an envelope class calls back into the unpacker
 * for the Any values it holds. Nesting envelopes therefore spends the depth budget, while listing
 * items in one envelope spends the call budget. Errors are compared by their full text, so
 * rewording one in the registry breaks these tests.
 */
#include "sdk/codec/types/interface_registry.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/program_stop.h"
#include "vyrop/test/signing.pb.h"

namespace sdk::codec::types {
namespace {

using platform::Result;
using vyrop::test::Envelope;
using vyrop::test::NoSigner;
using vyrop::test::TwoSigners;

// A marker without methods: a bare generated message can be registered for it, and the tests
// unpack it into a plain ProtoMessage pointer.
struct TestMsg {
  static constexpr std::string_view kInterfaceName = "test.Msg";
  using Marker = void;
};
// A second marker that TestRegistry leaves out, so it can stand for an interface without
// implementations and, later, for one whose URLs are kept apart from those of TestMsg.
struct OtherMarker {
  static constexpr std::string_view kInterfaceName = "test.Other";
  using Marker = void;
};

// An interface with behaviour: a bare record has no Say, so only a class that derives from this
// can fill it, and unpacking yields a Speaker pointer.
class Speaker {
 public:
  static constexpr std::string_view kInterfaceName = "test.Speaker";
  virtual ~Speaker() = default;
  virtual std::string Say() const = 0;
};

// Shares its record, and so its full name, with a bare NoSigner, which lets the tests register one
// type both ways. The Speaker part is a separate base, reached from a ProtoMessage by
// dynamic_cast.
class Talking final : public ProtoValue<NoSigner>, public Speaker {
 public:
  std::string Say() const override { return record().address(); }
};

// A message with Any fields: `inner`, then every item, each unpacked as a TestMsg.
class EnvelopeValue final : public ProtoValue<Envelope>, public UnpackInterfacesMessage {
 public:
  // Must go through the unpacker it is given, so that nested calls count against the budget of the
  // unpack that decoded this envelope. The first failing item ends the loop and leaves the later
  // slots null.
  Result<void> UnpackInterfaces(const AnyUnpacker& unpacker) override {
    Any* inner_any = nullptr;
    if (record().has_inner()) {
      inner_any_ = Any::FromProto(record().inner());
      inner_any = &inner_any_;
    }
    // Called even when the inner Any is absent: a null pointer unpacks nothing, but the depth
    // check still runs first, and the "absent Any" cases below rely on that.
    VYROP_TRY(unpacker.Unpack<TestMsg>(inner_any, &inner));
    items_any_.clear();
    for (const auto& item : record().items()) items_any_.push_back(Any::FromProto(item));
    // Both vectors reach their final size before the loop takes addresses into them, since growing
    // could move the elements. An item without a type URL leaves its slot null.
    items.assign(items_any_.size(), nullptr);
    for (size_t i = 0; i < items_any_.size(); ++i) VYROP_TRY(unpacker.Unpack<TestMsg>(&items_any_[i], &items[i]));
    return platform::Ok();
  }

  std::shared_ptr<ProtoMessage> inner;
  std::vector<std::shared_ptr<ProtoMessage>> items;

 private:
  // The Any values are kept in the object because the unpacker takes them by pointer and stores
  // the unpacked value in them as their cache.
  Any inner_any_;
  std::vector<Any> items_any_;
};

// Uses a slash plus the full name, the URL under which a plain registration files a type; NoSigner
// becomes "/vyrop.test.NoSigner".
google::protobuf::Any Pack(const google::protobuf::Message& message) {
  google::protobuf::Any any;
  any.set_type_url("/" + message.GetDescriptor()->full_name());
  any.set_value(message.SerializeAsString());
  return any;
}

NoSigner Named(std::string address) {
  NoSigner message;
  message.set_address(std::move(address));
  return message;
}

// The envelope is registered through its class, whose UnpackInterfaces drives the nested unpacking
// in the limit tests; NoSigner goes in bare.
std::unique_ptr<InterfaceRegistry> TestRegistry() {
  auto registry = NewInterfaceRegistry();
  registry->RegisterInterface<TestMsg, EnvelopeValue, NoSigner>("test.Msg");
  return registry;
}

// `envelopes` envelopes around `bottom`: an Any nested envelopes + 1 levels deep.
Any Nest(int envelopes, const google::protobuf::Message& bottom) {
  // Wraps from the inside out, so the bottom message ends up deepest: with 9 envelopes it sits at
  // level 10, counting the returned Any as level 1.
  google::protobuf::Any current = Pack(bottom);
  for (int i = 0; i < envelopes; ++i) {
    Envelope envelope;
    *envelope.mutable_inner() = current;
    current = Pack(envelope);
  }
  return Any::FromProto(current);
}

TEST(InterfaceRegistry, UnpacksARegisteredTypeAndCachesIt) {
  const auto registry = TestRegistry();
  Any any = Any::FromProto(Pack(Named("a")));
  std::shared_ptr<ProtoMessage> out;
  ASSERT_TRUE(registry->Unpack<TestMsg>(&any, &out).has_value());
  ASSERT_NE(RecordAs<NoSigner>(*out), nullptr);
  EXPECT_EQ(RecordAs<NoSigner>(*out)->address(), "a");
  // The cache and the caller share one object, not two equal copies, so a change made through one
  // is seen through the other.
  EXPECT_EQ(any.cached_value(), out);
}

TEST(InterfaceRegistry, UnpackRefusesInItsOrder) {
  const auto registry = TestRegistry();
  // The second pointer shows later whether the target was reassigned, as the comparisons are of
  // pointers, not of contents.
  std::shared_ptr<ProtoMessage> untouched = MakeMsg(Named("kept"));
  const auto before = untouched;

  // The missing URL alone makes this Any count as empty; its three value bytes play no part.
  Any empty_url("", platform::Bytes{1, 2, 3});
  EXPECT_TRUE(registry->Unpack<TestMsg>(&empty_url, &untouched).has_value());
  EXPECT_TRUE(registry->Unpack<TestMsg>(nullptr, &untouched).has_value());
  EXPECT_EQ(untouched, before) << "nothing to unpack leaves the target alone";

  struct Case { const char* why; Any any; const char* error; bool null_target; bool other; };
  // Each row spoils one thing. In the last, 0x0a opens field 1 as length-delimited and 0x05
  // announces five bytes, but none follow.
  const Case cases[] = {
      {"null target", Any::FromProto(Pack(Named("a"))), "UnpackAny expects a pointer", true, false},
      {"interface without implementations", Any::FromProto(Pack(Named("a"))),
       "no registered implementations of type test.Other", false, true},
      {"unknown URL", Any("/vyrop.test.TwoSigners", {}),
       "no concrete type registered for type URL /vyrop.test.TwoSigners against interface *test.Msg", false, false},
      {"undecodable value", Any("/vyrop.test.NoSigner", {0x0a, 0x05}), "proto: cannot parse invalid wire-format data",
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Unpacking takes a mutable Any and may rewrite it, so each row works on a copy.
    Any any = c.any;
    std::shared_ptr<ProtoMessage> out = before;
    const auto result = c.null_target ? registry->UnpackAny(&any, InterfaceSlot::For<TestMsg>(nullptr))
                        : c.other     ? registry->Unpack<OtherMarker>(&any, &out)
                                      : registry->Unpack<TestMsg>(&any, &out);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.error);
    EXPECT_EQ(out, before) << "a failure leaves the target alone";
  }
}

TEST(InterfaceRegistry, CachedValueFitsWithoutRegistration) {
  const auto registry = NewInterfaceRegistry();
  // Nothing is registered here, so the unpack below can succeed only through the cached Talking.
  auto packed = Any::New(std::make_shared<Talking>());
  ASSERT_TRUE(packed.has_value());
  std::shared_ptr<Speaker> speaker;
  ASSERT_TRUE(registry->Unpack<Speaker>(&*packed, &speaker).has_value());
  // The target points into the cached object itself, at its Speaker part; nothing was decoded
  // anew.
  EXPECT_EQ(speaker.get(), dynamic_cast<Speaker*>(packed->cached_value().get()));

  // A wrapped bare record has no Speaker part, so the cache cannot serve, and the empty registry
  // has no type to decode into.
  auto plain = Any::New(MakeMsg(Named("b")));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(registry->Unpack<Speaker>(&*plain, &speaker).error().text(),
            "no registered implementations of type test.Speaker")
      << "a cached value that does not fit is decoded the usual way";
}

TEST(InterfaceRegistry, CustomTypeURLIsReplacedByTheFullName) {
  const auto registry = NewInterfaceRegistry();
  registry->RegisterCustomTypeURL<TestMsg, NoSigner>("/legacy.Name");
  Any any("/legacy.Name", platform::ToBytes(Named("c").SerializeAsString()));
  std::shared_ptr<ProtoMessage> out;
  ASSERT_TRUE(registry->Unpack<TestMsg>(&any, &out).has_value());
  // The custom URL serves to find the type; after unpacking, the Any carries the record's full
  // name instead, so its URL no longer matches what was received.
  EXPECT_EQ(any.type_url(), "/vyrop.test.NoSigner");
  EXPECT_EQ(any.value(), platform::ToBytes(Named("c").SerializeAsString()));
  EXPECT_EQ(any.cached_value(), out);
}

TEST(InterfaceRegistry, NestingDepthIsBoundedBeforeAbsence) {
  const auto registry = TestRegistry();
  struct Case { const char* why; Any any; bool passes; };
  // The top Any is level 1, and level 10 is the deepest allowed. An empty Envelope at the bottom
  // still asks one level further, so Nest(8, ...) asks at level 10 and passes.
  const Case cases[] = {
      {"10 levels", Nest(9, Named("deep")), true},
      {"11 levels", Nest(10, Named("deep")), false},
      // The tenth level's envelope asks for its absent inner Any at level 11.
      {"absent Any at level 11", Nest(9, Envelope()), false},
      {"absent Any at level 10", Nest(8, Envelope()), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Any any = c.any;
    std::shared_ptr<ProtoMessage> out;
    const auto result = registry->Unpack<TestMsg>(&any, &out);
    if (c.passes) {
      EXPECT_TRUE(result.has_value()) << result.error().text();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), "max depth exceeded");
    }
  }
  // Each top-level unpack starts afresh.
  Any again = Nest(9, Named("deep"));
  std::shared_ptr<ProtoMessage> out;
  EXPECT_TRUE(registry->Unpack<TestMsg>(&again, &out).has_value());
}

// Packed items come before the empty ones, so the counted calls are spent by the time an empty
// item is reached. An empty item has value bytes but no type URL.
Any WithItems(int packed, int empty) {
  Envelope envelope;
  for (int i = 0; i < packed; ++i) *envelope.add_items() = Pack(Named("i"));
  for (int i = 0; i < empty; ++i) envelope.add_items()->set_value("ignored");
  return Any::FromProto(Pack(envelope));
}

TEST(InterfaceRegistry, OneTopLevelUnpackMakesAtMost100Calls) {
  const auto registry = TestRegistry();
  // With 99 packed items the calls come to 1 + 99 = 100 and pass; the hundredth item would be call
  // 101. With 98 packed, 99 calls are used and the five empty items add none. With 99 packed the
  // budget is used up, so even one empty item is refused.
  struct Case { int packed; int empty; bool passes; };
  // The top-level Any is a call of its own; empty ones are checked but not counted.
  for (const Case c : {Case{99, 0, true}, Case{100, 0, false}, Case{98, 5, true}, Case{99, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.packed << " packed, " << c.empty << " empty");
    Any any = WithItems(c.packed, c.empty);
    std::shared_ptr<ProtoMessage> out;
    const auto result = registry->Unpack<TestMsg>(&any, &out);
    if (c.passes) {
      ASSERT_TRUE(result.has_value()) << result.error().text();
      // Empty items keep a null slot, so the size covers both kinds.
      EXPECT_EQ(dynamic_cast<EnvelopeValue&>(*out).items.size(), static_cast<size_t>(c.packed + c.empty));
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), "call limit exceeded");
    }
  }
}

TEST(InterfaceRegistry, ListsResolvesAndEnsures) {
  const auto registry = TestRegistry();
  // Brings in the record of NoSigner a second time, now with behaviour and for a different
  // interface; the last Resolve check depends on it.
  registry->RegisterInterface<Speaker, Talking>("test.Speaker");
  auto names = registry->ListAllInterfaces();
  // The registry promises no order for its lists, so they are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"test.Msg", "test.Speaker"}));
  auto urls = registry->ListImplementations("test.Msg");
  std::sort(urls.begin(), urls.end());
  EXPECT_EQ(urls, (std::vector<std::string>{"/vyrop.test.Envelope", "/vyrop.test.NoSigner"}));
  EXPECT_TRUE(registry->ListImplementations("test.Unknown").empty());

  const auto resolved = registry->Resolve("/vyrop.test.Envelope");
  ASSERT_TRUE(resolved.has_value());
  EXPECT_NE(dynamic_cast<EnvelopeValue*>(resolved->get()), nullptr);
  EXPECT_EQ(registry->Resolve("/nope").error().text(), "unable to resolve type URL /nope");
  // The record registered bare and with behaviour is one type: the behaviour wins everywhere.
  EXPECT_NE(dynamic_cast<Talking*>(registry->Resolve("/vyrop.test.NoSigner")->get()), nullptr);

  // The bare wrapper passes although Talking now stands for the record, because a type is known by
  // its full name, not by its C++ class.
  EXPECT_TRUE(registry->EnsureRegistered(MakeMsg(Named("x")).get()).has_value());
  EXPECT_EQ(registry->EnsureRegistered(nullptr).error().text(), "<nil> is not a pointer");
  EXPECT_EQ(registry->EnsureRegistered(MakeMsg(TwoSigners()).get()).error().text(),
            "vyrop.test.TwoSigners does not have a registered interface");
}

TEST(InterfaceRegistry, RegistrationMisuseStops) {
  // Taking the step as a function keeps the commas of template argument lists out of the macro's
  // arguments.
  const auto expect_stop = [](const std::function<void()>& step, const std::string& message) {
    EXPECT_PROGRAM_STOP(step(), message);
  };
  auto registry = TestRegistry();
  registry->RegisterImplementations<TestMsg, NoSigner>();  // the same type again: harmless
  // The check on the interface type comes before the name is stored, so "x" is not recorded.
  expect_stop([&] { registry->RegisterInterface<NoSigner>("x"); }, "vyrop.test.NoSigner is not an interface type");
  expect_stop([&] { registry->RegisterImplementations<Speaker, TwoSigners>(); },
              "type vyrop.test.TwoSigners doesn't actually implement interface test.Speaker");
  // NoSigner already holds this URL for TestMsg, so a different type is refused, unlike the
  // repeated NoSigner above.
  expect_stop([&] { registry->RegisterCustomTypeURL<TestMsg, TwoSigners>("/vyrop.test.NoSigner"); },
              "concrete type vyrop.test.NoSigner has already been registered under typeURL /vyrop.test.NoSigner, "
              "cannot register vyrop.test.TwoSigners under same typeURL. This usually means that there are "
              "conflicting modules registering different concrete types for a same interface implementation");

  // The duplicate check is per interface: another interface may take the URL, and resolving follows it.
  registry->RegisterCustomTypeURL<OtherMarker, TwoSigners>("/vyrop.test.NoSigner");
  // Resolve looks across interfaces and takes the last registration, so the type it makes here no
  // longer matches the name in the URL.
  EXPECT_EQ((*registry->Resolve("/vyrop.test.NoSigner"))->TypeName(), "vyrop.test.TwoSigners");
}

TEST(InterfaceRegistry, RegistersPrototypesKnownOnlyAtRunTime) {
  const auto registry = NewInterfaceRegistry();
  // These types reach the registry as objects, not template arguments, so the template call below
  // is harmless only if both routes give the same identity.
  const google::protobuf::Message* prototypes[] = {&NoSigner::default_instance(), &TwoSigners::default_instance()};
  registry->RegisterImplementations(InterfaceType::Of<TestMsg>(), prototypes);
  registry->RegisterImplementations<TestMsg, NoSigner>();  // the same types: harmless
  Any any = Any::FromProto(Pack(Named("p")));
  std::shared_ptr<ProtoMessage> out;
  ASSERT_TRUE(registry->Unpack<TestMsg>(&any, &out).has_value());
  EXPECT_EQ(RecordAs<NoSigner>(*out)->address(), "p");
}

TEST(InterfaceRegistry, ConstructionAndItsSigningContext) {
  // Files and codec are both missing here, and the files are reported first. Once files are given,
  // the signing context's own error comes through unchanged.
  EXPECT_EQ(InterfaceRegistry::NewWithOptions(nullptr, {}).error().text(), "proto files must be provided");
  EXPECT_EQ(InterfaceRegistry::NewWithOptions(x::tx::signing::GlobalFiles(), {}).error().text(),
            "address codec is required");

  const auto registry = NewInterfaceRegistry();
  TwoSigners message;
  message.set_single("cosmos1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqnrql8a");
  // New installs address codecs that refuse to convert, so asking for signers fails once an
  // address must be converted, whatever its text.
  EXPECT_EQ(registry->SigningContext().GetSigners(message).error().text(),
            "InterfaceRegistry requires a proper address codec implementation to do address conversion");
  // Both sides must hold the same resolver, so that signing and the registry look descriptors up
  // in the same files.
  EXPECT_EQ(registry->SigningContext().FileResolver(), registry->FileResolver());
}

}  // namespace
}  // namespace sdk::codec::types
