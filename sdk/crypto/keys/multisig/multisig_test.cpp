/*
 * Checks the threshold key over legacy-form members: its amino bytes and JSON, its construction
 * and unpacking, its equality, and the verification of combined signatures. The helpers build
 * fixed member keys from a repeated fill byte, sign one of two fixed messages according to the
 * sign mode, and mark the signing members in a bit array. VerifyMultisignature receives SignBytes
 * as a callback, so each member's signature is checked against the message of its own mode.
 * Failing cases compare the exact error text, which pins down which check refused the input.
 */
#include "sdk/crypto/keys/multisig/multisig.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base64.h"
#include "platform/ed25519.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"

namespace sdk::crypto::keys::multisig {
namespace {

using codec::types::Any;
using crypto::types::bitarray::CompactBitArray;
using crypto::types::bitarray::NewCompactBitArray;
using platform::Bytes;
using sdk::types::tx::signing::SignatureDataPtr;
using sdk::types::tx::signing::SingleSignatureData;
using KeyList = std::vector<std::shared_ptr<types::PubKey>>;
namespace v1beta1 = cosmos::tx::signing::v1beta1;

// Account keys of the two legacy types, with their private halves for signing.
struct Signer {
  std::shared_ptr<types::PrivKey> priv;
  std::shared_ptr<types::PubKey> pub;
};

// The secret is the fill byte repeated 32 times, so equal fills give equal keys and a test can
// rebuild a member by calling this again with the same number.
Signer Secp(uint8_t fill) {
  auto priv = std::make_shared<secp256k1::PrivKey>(Bytes(32, fill));
  return {priv, priv->PubKey()};
}

// Here the fill bytes are a seed, which is first expanded into the private key that the wrapper
// class stores.
Signer Ed(uint8_t fill) {
  auto key = platform::ed25519::PrivateKeyFromSeed(Bytes(32, fill));
  auto priv = std::make_shared<ed25519::PrivKey>(*key);
  return {priv, priv->PubKey()};
}

// The two messages differ, so a signature made for one mode cannot pass when it is checked under
// the other.
const Bytes kDirectBytes = platform::ToBytes("direct sign bytes");
const Bytes kAminoBytes = platform::ToBytes("amino sign bytes");

// Callback handed to VerifyMultisignature. A mode outside the two known ones yields an error,
// which RefusesInOrder uses to see that a callback failure reaches the caller with its text
// unchanged.
platform::Result<Bytes> SignBytes(SignMode mode) {
  if (mode == v1beta1::SIGN_MODE_DIRECT) return kDirectBytes;
  if (mode == v1beta1::SIGN_MODE_LEGACY_AMINO_JSON) return kAminoBytes;
  return platform::Error("no bytes for this mode");
}

// The message must be chosen as SignBytes chooses it, or valid signatures would stop verifying. A
// mode other than DIRECT signs the amino bytes here, even though SignBytes would refuse any third
// mode.
SignatureDataPtr Signed(const Signer& signer, SignMode mode) {
  const Bytes& message = mode == v1beta1::SIGN_MODE_DIRECT ? kDirectBytes : kAminoBytes;
  return std::make_shared<SingleSignatureData>(mode, *signer.priv->Sign(message));
}

// The positions are member indices, whereas the signatures that go with them are listed without
// gaps: Bits(3, {0, 2}) pairs the first signature with member 0 and the second with member 2.
CompactBitArray Bits(int64_t size, std::initializer_list<int64_t> set) {
  CompactBitArray bits = NewCompactBitArray(size);
  for (const auto i : set) bits.SetIndex(i, true);
  return bits;
}

// Meant for a threshold and members that NewLegacyAminoPubKey accepts; tests of refused input call
// that function directly and inspect the error.
std::shared_ptr<LegacyAminoPubKey> Key(uint32_t threshold, const KeyList& keys) {
  auto key = NewLegacyAminoPubKey(threshold, keys);
  if (!key) ADD_FAILURE() << key.error().text();
  return *key;
}

std::string Hex(const Bytes& bytes) { return platform::hex::EncodeUpper(bytes); }

TEST(MultisigKey, BytesAreTheLegacyAminoLayout) {
  const auto secp = Secp(1).pub;
  const auto ed = Ed(2).pub;
  const auto key = Key(2, {secp, ed});
  // After the key's own prefix, 08 02 is field 1 holding threshold 2, and each 12 opens a field 2
  // entry with its length. The secp256k1 entry takes 0x26 = 38 bytes: a 4-byte prefix, one length
  // byte (0x21 = 33) and 33 key bytes. The ed25519 entry takes 0x25 = 37, as its key is one byte
  // shorter.
  const std::string want = "22C1F7E2" "0802" "1226" "EB5AE987" "21" + Hex(secp->Bytes()) + "1225" "1624DE64" "20" +
                           Hex(ed->Bytes());
  EXPECT_EQ(Hex(key->Bytes()), want);
  const auto digest = platform::Sha256(key->Bytes());
  // The address is the first 20 bytes of the SHA-256 over the full amino bytes, so the threshold,
  // the members and their order all feed into it.
  EXPECT_EQ(key->Address().Bytes(), Bytes(digest.begin(), digest.begin() + 20));
  EXPECT_EQ(key->Type(), "PubKeyMultisigThreshold");
  EXPECT_EQ(key->GetThreshold(), 2u);

  // Member order changes the bytes and so the address.
  EXPECT_NE(Key(2, {ed, secp})->Address(), key->Address());
  // A multisig member is written inside with its own prefix, recursively.
  const auto outer = Key(1, {key});
  // One length byte is enough because the inner key has 4 + 2 + (2 + 38) + (2 + 37) = 85 bytes.
  // From 128 on, the varint length would need a second byte and this expectation would no longer
  // hold.
  EXPECT_EQ(Hex(outer->Bytes()), "22C1F7E2" "0801" "12" + Hex(Bytes{static_cast<uint8_t>(key->Bytes().size())}) +
                                     Hex(key->Bytes()));
}

TEST(MultisigKey, JSONFormNamesEveryMember) {
  const auto ed = std::make_shared<ed25519::PubKey>(Bytes(32, 0));
  const auto key = Key(1, {ed});
  const auto json = AminoCdc().MarshalJSON(*key);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  // The threshold appears as a quoted string, not a JSON number, and the member carries its own
  // type name beside its value.
  EXPECT_EQ(platform::ToString(*json),
            R"({"type":"tendermint/PubKeyMultisigThreshold","value":{"threshold":"1","pubkeys":)"
            R"([{"type":"tendermint/PubKeyEd25519","value":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}]}})");

  const auto form = key->MarshalAminoJSON();
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->Threshold, 1u);
  ASSERT_EQ(form->PubKeys.size(), 1u);
  EXPECT_TRUE(form->PubKeys[0]->Equals(*ed));

  // Copying only the record leaves the members packed, without typed keys. The JSON form needs the
  // typed keys, so it fails instead of leaving members out.
  LegacyAminoPubKey undecoded(key->record());
  const auto refused = undecoded.MarshalAminoJSON();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "expected cosmos.crypto.PubKey, got <nil>: invalid type");
}

TEST(MultisigKey, UnmarshalAminoJSONTakesTheMembers) {
  const auto a = Secp(1).pub;
  const auto b = Ed(2).pub;
  LegacyAminoPubKey fresh;
  // The JSON form's threshold is wider than the key's 32-bit one: 0x100000002 is 2^32 + 2, and
  // dropping the upper half leaves 2.
  ASSERT_TRUE(fresh.UnmarshalAminoJSON({0x100000002ULL, {a, b}}).has_value());
  EXPECT_EQ(fresh.GetThreshold(), 2u) << "the low 32 bits";
  EXPECT_TRUE(fresh.Equals(*Key(2, {a, b})));
  const auto members = fresh.Members();
  ASSERT_EQ(members.size(), 2u);
  // Members taken from the JSON form also carry their own amino JSON, here that of the ed25519 key
  // in second place.
  EXPECT_EQ(platform::ToString(*members[1].legacy().json),
            R"({"type":"tendermint/PubKeyEd25519","value":")" + platform::base64::Encode(b->Bytes()) + "\"}");

  // A key that holds members takes as many, and keeps no stale key.
  ASSERT_TRUE(fresh.UnmarshalAminoJSON({1, {b, a}}).has_value());
  EXPECT_TRUE(fresh.GetPubKeys()[0]->Equals(*b));
  // By now the key holds two members, so a list of one is refused. The fresh key above had none
  // and accepted a list of two.
  const auto mismatch = fresh.UnmarshalAminoJSON({1, {a}});
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().text(), "cannot decode 1 public keys into a multisig key of 2");
  EXPECT_TRUE(fresh.GetPubKeys()[1]->Equals(*a)) << "unchanged";

  const auto hybrid = std::make_shared<hybrid::PubKey>(Bytes(4, 1));
  LegacyAminoPubKey other;
  EXPECT_FALSE(other.UnmarshalAminoJSON({1, {hybrid}}).has_value());
  // The refusal happens before anything is stored, so no half-filled member list is left in the
  // record.
  EXPECT_EQ(other.record().public_keys_size(), 0);
}

TEST(MultisigKey, RefusesMembersWithoutLegacyForm) {
  const auto hybrid = std::make_shared<hybrid::PubKey>(Bytes(4, 1));
  const auto secp = Secp(1).pub;
  struct Case {
    const char* why;
    uint32_t threshold;
    KeyList keys;
    const char* text;
  };
  // Each row breaks one rule. The first asks for 0 signatures, the second for 2 from a single
  // member. In the last two the faulty member stands second, which the zero-based messages call
  // member 1.
  const Case cases[] = {
      {"no threshold", 0, {secp}, "threshold k of n multisignature: k <= 0"},
      {"more required than members", 2, {secp}, "threshold k of n multisignature: len(pubKeys) < k"},
      {"an absent member", 1, {secp, nullptr}, "multisig member 1 has no public key"},
      {"a hybrid member", 1, {secp, hybrid},
       "multisig member 1 of type cosmos.crypto.hybrid.PubKey has no legacy amino form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto got = NewLegacyAminoPubKey(c.threshold, c.keys);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), c.text);
  }
}

// The multisig type is registered under the same interface as the plain keys, since a multisig can
// itself be a member. The hybrid type is registered too, so that it unpacks as a known key and the
// refusal comes from the multisig's own check on legacy forms.
std::unique_ptr<codec::types::InterfaceRegistry> Registry() {
  auto registry = codec::types::InterfaceRegistry::New();
  registry->RegisterInterface<types::PubKey, ed25519::PubKey, hybrid::PubKey, secp256k1::PubKey, LegacyAminoPubKey>(
      "cosmos.crypto.PubKey");
  return registry;
}

TEST(MultisigKey, UnpacksItsMembersAndRefusesThoseItCannotWrite) {
  const auto inner = Key(1, {Ed(3).pub});
  const auto key = Key(2, {Secp(1).pub, inner});
  auto packed = Any::New(key);
  ASSERT_TRUE(packed.has_value());
  Any decoded(packed->type_url(), packed->value());  // as received: no typed value
  std::shared_ptr<types::PubKey> out;
  // Unpacking has to go down two levels, because the second member is a multisig with a packed
  // ed25519 key of its own.
  ASSERT_TRUE(Registry()->Unpack<types::PubKey>(&decoded, &out).has_value());
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Equals(*key));
  // Writing the bytes needs each member's amino form, so this also shows that the nested member
  // was fully restored.
  EXPECT_EQ(out->Bytes(), key->Bytes());

  cosmos::crypto::multisig::LegacyAminoPubKey with_hybrid;
  // The record is filled by hand because NewLegacyAminoPubKey would refuse a hybrid member.
  // Received data does not pass through that function, so UnpackInterfaces has to repeat the
  // check.
  with_hybrid.set_threshold(1);
  *with_hybrid.add_public_keys() = Any::New(std::make_shared<hybrid::PubKey>(Bytes(4, 1)))->ToProto();
  LegacyAminoPubKey hybrid_key(with_hybrid);
  const auto refused = hybrid_key.UnpackInterfaces(*Registry());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "multisig member 0 of type cosmos.crypto.hybrid.PubKey has no legacy amino form");

  cosmos::crypto::multisig::LegacyAminoPubKey with_empty;
  // A packed member with a value but no type URL counts as absent. The threshold is left at 0
  // here, and the error still concerns the member.
  with_empty.add_public_keys()->set_value("ignored");
  LegacyAminoPubKey empty_key(with_empty);
  const auto empty = empty_key.UnpackInterfaces(*Registry());
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().text(), "multisig member 0 has no public key");
}

TEST(MultisigKey, EqualsByThresholdAndMembersInOrder) {
  const auto a = Secp(1).pub;
  const auto b = Ed(2).pub;
  EXPECT_TRUE(Key(1, {a, b})->Equals(*Key(1, {a, b})));
  EXPECT_FALSE(Key(1, {a, b})->Equals(*Key(2, {a, b})));
  EXPECT_FALSE(Key(1, {a, b})->Equals(*Key(1, {b, a})));
  EXPECT_FALSE(Key(1, {a, b})->Equals(*Key(1, {a})));
  // A 1-of-1 multisig is not equal to its only member: they are keys of different types.
  EXPECT_FALSE(Key(1, {a})->Equals(*a));
  EXPECT_FALSE(Key(1, {a})->VerifySignature(kDirectBytes, Bytes(64))) << "no single signature";
}

class MultisigVerify : public ::testing::Test {
 protected:
  // Members of both legacy types: secp256k1, ed25519, secp256k1.
  const Signer s0 = Secp(1), s1 = Ed(2), s2 = Secp(3);
  // Must stay declared after the signers, since members are initialised in declaration order and
  // the key is built from their public halves.
  const std::shared_ptr<LegacyAminoPubKey> key = Key(2, {s0.pub, s1.pub, s2.pub});
};

TEST_F(MultisigVerify, MixedMembersVerifyInMemberOrder) {
  // Members 0 and 2, each in its own mode.
  const MultiSignatureData sig(Bits(3, {0, 2}), {Signed(s0, v1beta1::SIGN_MODE_DIRECT),
                                                 Signed(s2, v1beta1::SIGN_MODE_LEGACY_AMINO_JSON)});
  // The second signature belongs to member 2, not member 1: signatures are matched to the set bits
  // in order, and bit 1 is clear.
  EXPECT_TRUE(key->VerifyMultisignature(SignBytes, sig).has_value());
  const MultiSignatureData all(Bits(3, {0, 1, 2}), {Signed(s0, v1beta1::SIGN_MODE_DIRECT),
                                                    Signed(s1, v1beta1::SIGN_MODE_DIRECT),
                                                    Signed(s2, v1beta1::SIGN_MODE_DIRECT)});
  EXPECT_TRUE(key->VerifyMultisignature(SignBytes, all).has_value());
  // Three signatures, two set bits: the third is never looked at.
  const MultiSignatureData extra(Bits(3, {0, 1}), {Signed(s0, v1beta1::SIGN_MODE_DIRECT),
                                                   Signed(s1, v1beta1::SIGN_MODE_DIRECT), nullptr});
  // The list length of 3 is within the limits of 2 (threshold) and 3 (members). The null entry
  // would be refused if it were reached, so success shows that the set bits drive the loop.
  EXPECT_TRUE(key->VerifyMultisignature(SignBytes, extra).has_value());
}

TEST_F(MultisigVerify, NestedMultisigMembers) {
  const Signer n0 = Ed(4), n1 = Secp(5);
  const auto nested = Key(1, {n0.pub, n1.pub});
  const auto outer = Key(2, {s0.pub, nested});
  // The inner bit array counts the members of the nested key, so bit 1 stands for n1. In the outer
  // list the whole structure is a single entry, paired with outer member 1.
  const auto inner_sig = std::make_shared<MultiSignatureData>(Bits(2, {1}), std::vector<SignatureDataPtr>{
                                                                                 Signed(n1, v1beta1::SIGN_MODE_DIRECT)});
  const MultiSignatureData sig(Bits(2, {0, 1}), {Signed(s0, v1beta1::SIGN_MODE_DIRECT), inner_sig});
  EXPECT_TRUE(outer->VerifyMultisignature(SignBytes, sig).has_value());

  const auto wrong_inner = std::make_shared<MultiSignatureData>(
      Bits(2, {0}), std::vector<SignatureDataPtr>{Signed(n1, v1beta1::SIGN_MODE_DIRECT)});
  const MultiSignatureData bad(Bits(2, {0, 1}), {Signed(s0, v1beta1::SIGN_MODE_DIRECT), wrong_inner});
  // Bit 0 claims n0, but n1 signed. The reported index 0 is the position inside the nested key, as
  // the inner error comes out unchanged; the outer position would be 1.
  EXPECT_EQ(outer->VerifyMultisignature(SignBytes, bad).error().text(), "unable to verify signature at index 0");

  // A single signature for a multisig member cannot verify: a no, not a stop.
  const MultiSignatureData flat(Bits(2, {0, 1}), {Signed(s0, v1beta1::SIGN_MODE_DIRECT),
                                                  Signed(n1, v1beta1::SIGN_MODE_DIRECT)});
  EXPECT_EQ(outer->VerifyMultisignature(SignBytes, flat).error().text(), "unable to verify signature at index 1");
}

TEST_F(MultisigVerify, RefusesInOrder) {
  const auto direct0 = Signed(s0, v1beta1::SIGN_MODE_DIRECT);
  const auto direct2 = Signed(s2, v1beta1::SIGN_MODE_DIRECT);
  const auto wrong2 = Signed(s0, v1beta1::SIGN_MODE_DIRECT);  // member 0's signature at member 2
  const auto textual = std::make_shared<SingleSignatureData>(v1beta1::SIGN_MODE_TEXTUAL, Bytes(64));
  const auto multi = std::make_shared<MultiSignatureData>(Bits(1, {0}), std::vector<SignatureDataPtr>{direct0});
  struct Case {
    const char* why;
    MultiSignatureData sig;
    const char* text;
  };
  // The key needs 2 of 3, and each row fails at a different check or side of a limit. Sizes are
  // checked before signatures: one entry is below the threshold, four exceed the members. The
  // indices count different things: a wrong signature or unparsable member is reported by member
  // index (2), a missing entry by its place in the list (1).
  const Case cases[] = {
      {"a bit array of another size", {Bits(4, {0, 2}), {direct0, direct2}}, "bit array size is incorrect, expecting: 3"},
      {"no bit array", {CompactBitArray(), {direct0, direct2}}, "bit array size is incorrect, expecting: 3"},
      {"fewer signatures than the threshold", {Bits(3, {0, 2}), {direct0}}, "signature size is incorrect 1"},
      {"more signatures than members", {Bits(3, {0, 2}), {direct0, direct2, direct2, direct2}},
       "signature size is incorrect 4"},
      {"fewer set bits than the threshold", {Bits(3, {0}), {direct0, direct2}}, "not enough signatures set, have 1, expected 2"},
      {"a wrong second signature", {Bits(3, {0, 2}), {direct0, wrong2}}, "unable to verify signature at index 2"},
      {"no sign bytes for the mode", {Bits(3, {0, 2}), {textual, direct2}}, "no bytes for this mode"},
      {"multi data for a single-key member", {Bits(3, {0, 2}), {direct0, multi}}, "unable to parse pubkey of index 2"},
      {"a missing entry", {Bits(3, {0, 2}), {direct0, nullptr}}, "improper signature data type for index 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto got = key->VerifyMultisignature(SignBytes, c.sig);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), c.text);
  }
}

}  // namespace
}  // namespace sdk::crypto::keys::multisig
