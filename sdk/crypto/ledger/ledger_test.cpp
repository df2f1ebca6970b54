/*
 * Tests the hardware-wallet key against a fake device installed through SetDiscoverLedger. Each
 * operation makes a new fake, which writes to a log shared with the test, so closes, modes and
 * paths can be read after the fake is gone. The fake answers with high-S DER signatures, which
 * forces the conversion to do real work. DER input is built by small helpers here, independent of
 * the code under test. The discovery function is process-wide, so the fixture puts the start-up
 * settings back after each test.
 */
#include "sdk/crypto/ledger/ledger.h"

#include <gtest/gtest.h>

#include <secp256k1.h>

#include <memory>
#include <string>

#include "platform/secp256k1.h"
#include "platform/sha256.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"
#include "tests/support/hex.h"
#include "tests/support/high_s.h"

namespace sdk::crypto::ledger {
namespace {

using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;
using tests::support::Hex;

// The first secret belongs to both the fake device and the cached key; the second plays a
// different key.
const Bytes kSecret(32, 0x11);
const Bytes kOtherSecret(32, 0x22);

Bytes Compressed(const Bytes& secret) {
  const auto key = *platform::secp256k1::PublicKeyFromSecret(secret);
  return Bytes(key.begin(), key.end());
}

// The same point in its 65-byte form, for the case of a device that does not compress its keys.
Bytes Uncompressed(const Bytes& secret) {
  const Bytes compressed = Compressed(secret);
  secp256k1_pubkey parsed;
  EXPECT_EQ(secp256k1_ec_pubkey_parse(secp256k1_context_static, &parsed, compressed.data(), compressed.size()), 1);
  Bytes out(65);
  size_t length = out.size();
  secp256k1_ec_pubkey_serialize(secp256k1_context_static, out.data(), &length, &parsed, SECP256K1_EC_UNCOMPRESSED);
  return out;
}

std::shared_ptr<types::PubKey> KeyOf(const Bytes& secret) {
  return std::make_shared<keys::secp256k1::PubKey>(Compressed(secret));
}

// One DER integer: leading zeros dropped, a zero byte in front of a set top bit.
Bytes DerInteger(ByteView value) {
  // The scan stops at the last byte, so zero keeps one byte and encodes as 02 01 00. The value
  // must not be empty.
  size_t at = 0;
  while (at + 1 < value.size() && value[at] == 0) ++at;
  Bytes out;
  // DER integers are signed, so without the extra zero a set top bit would read as negative: 0x80
  // becomes 02 02 00 80.
  if ((value[at] & 0x80) != 0) out.push_back(0);
  out.insert(out.end(), value.begin() + static_cast<ptrdiff_t>(at), value.end());
  // The length is taken before the insertion, so it counts the value bytes and not the two header
  // bytes.
  out.insert(out.begin(), {0x02, static_cast<uint8_t>(out.size())});
  return out;
}

Bytes Der(ByteView compact) {
  Bytes body = DerInteger(compact.first(32));
  const Bytes s = DerInteger(compact.subspan(32));
  body.insert(body.end(), s.begin(), s.end());
  // One length byte is enough: two integers of at most 2 + 33 bytes make 70, below the 128 where
  // DER needs a longer form.
  body.insert(body.begin(), {0x30, static_cast<uint8_t>(body.size())});
  return body;
}

// The tests call this again to get the expected signature, so they rely on the signer giving the
// same bytes for the same secret and message.
Bytes LowS(const Bytes& secret, ByteView message) {
  const auto signature = *platform::secp256k1::Sign(secret, platform::Sha256(message));
  return Bytes(signature.begin(), signature.end());
}

// A device holding one secret, signing in the high-S form a device may give.
struct FakeDevice final : SECP256K1Device {
  struct Log {
    int closes = 0;
    // -1 means that no signature was asked for; the modes in use are 0 and 1.
    int last_mode = -1;
    DerivationPath last_path{};
  };
  FakeDevice(std::shared_ptr<Log> log_to, Result<Bytes> key, bool failing_close)
      : log(std::move(log_to)), public_key(std::move(key)), fail_close(failing_close) {}

  std::shared_ptr<Log> log;
  Result<Bytes> public_key;
  bool fail_close = false;

  Result<void> Close() override {
    ++log->closes;
    if (fail_close) return Error("close failed");
    return platform::Ok();
  }
  Result<Bytes> GetPublicKeySECP256K1(const DerivationPath& path) override {
    log->last_path = path;
    return public_key;
  }
  Result<Bytes> SignSECP256K1(const DerivationPath& path, ByteView message, uint8_t mode) override {
    log->last_path = path;
    log->last_mode = mode;
    // Signs with the first secret whatever public key the fake reports, so only the key check can
    // stop a mismatched device.
    return Der(vyrop::testing::HighSTwin(LowS(kSecret, message), vyrop::testing::kSecp256k1Order));
  }
};

class LedgerKey : public testing::Test {
 protected:
  void TearDown() override { InitLedger(); }

  std::shared_ptr<FakeDevice::Log> Install(Result<Bytes> public_key, bool fail_close = false) {
    auto log = std::make_shared<FakeDevice::Log>();
    // The lambda holds copies of the settings and builds a new fake on each call, while all the
    // fakes share one log. Its close count therefore adds up over operations.
    SetDiscoverLedger([log, public_key, fail_close]() -> Result<std::unique_ptr<SECP256K1Device>> {
      return std::unique_ptr<SECP256K1Device>(std::make_unique<FakeDevice>(log, public_key, fail_close));
    });
    return log;
  }

  // The parameters give the path 44, 118, 0, 0, 3, where the false becomes the change index 0.
  const PrivKeyLedgerSecp256k1 key_{KeyOf(kSecret), hd::BIP44Params(44, 118, 0, false, 3)};
  const Bytes message_ = platform::ToBytes("message");
};

TEST_F(LedgerKey, WithoutDeviceSupportEveryDeviceOperationFails) {
  const char* text = "ledger nano S: support for ledger devices is not available in this executable";
  EXPECT_EQ(key_.Sign(message_).error().text(), text);
  EXPECT_EQ(key_.SignLedgerAminoJSON(message_).error().text(), text);
  EXPECT_EQ(key_.ValidateKey().error().text(), text);

  // What needs no device still works.
  EXPECT_TRUE(key_.PubKey()->Equals(*KeyOf(kSecret)));
  // Equality looks only at the cached public key: the same key at a default path is equal, and
  // another key at the same path is not.
  EXPECT_TRUE(key_.Equals(PrivKeyLedgerSecp256k1(KeyOf(kSecret), hd::BIP44Params())));
  EXPECT_FALSE(key_.Equals(PrivKeyLedgerSecp256k1(KeyOf(kOtherSecret), hd::BIP44Params(44, 118, 0, false, 3))));
  EXPECT_FALSE(key_.Equals(keys::secp256k1::PrivKey(kSecret)));
  EXPECT_EQ(key_.Type(), "PrivKeyLedgerSecp256k1");

  SetDiscoverLedger(nullptr);
  EXPECT_EQ(key_.Sign(message_).error().text(), "no Ledger discovery function defined");
}

TEST_F(LedgerKey, BytesAreTheLegacyBinaryOfItsOwnCodec) {
  // Prefix, then the cached key (its own prefix and bytes) and the path.
  const Bytes expected = [&] {
    Bytes out = Hex("10CAB393");
    const Bytes key = Compressed(kSecret);
    // 0x0A opens field 1, and 0x26 is its length of 38: a 4-byte prefix, one length byte and 33
    // key bytes.
    out.insert(out.end(), {0x0A, 0x26});
    const Bytes key_prefix = Hex("EB5AE987");  // tendermint/PubKeySecp256k1
    out.insert(out.end(), key_prefix.begin(), key_prefix.end());
    out.insert(out.end(), {0x21});
    out.insert(out.end(), key.begin(), key.end());
    // 0x12 opens field 2 with 6 bytes, which are fields 1, 2 and 5 holding 44, 118 and 3. The
    // account 0 and the false change flag are left out, as zero values are not written.
    out.insert(out.end(), {0x12, 0x06, 0x08, 44, 0x10, 118, 0x28, 3});
    return out;
  }();
  EXPECT_EQ(key_.Bytes(), expected);
  EXPECT_EQ(AminoCdc().Amino.NameOf(typeid(PrivKeyLedgerSecp256k1)), "tendermint/PrivKeyLedgerSecp256k1");
  EXPECT_EQ(AminoCdc().Amino.NameOf(typeid(keys::secp256k1::PrivKey)), "tendermint/PrivKeySecp256k1");
}

TEST_F(LedgerKey, DeviceKeyCheck) {
  struct Case {
    const char* why;
    Result<Bytes> device_key;
    const char* error;  // none: the check passes
  };
  // Both encodings of the right key must pass. Each failing row stops at a different point: the
  // device call, the parse or the comparison.
  const Case cases[] = {
      {"compressed key", Compressed(kSecret), nullptr},
      {"uncompressed key", Uncompressed(kSecret), nullptr},
      {"device error", Error("locked"), "please open the Cosmos app on the Ledger device - error: locked"},
      {"no key", Bytes{}, "error parsing public key: malformed public key"},
      // No point of the curve has x = 0.
      {"not a point", Hex("02" + std::string(64, '0')), "error parsing public key: malformed public key"},
      {"unknown tag", Hex("05" + std::string(64, '1')), "error parsing public key: malformed public key"},
      {"another key", Compressed(kOtherSecret), "cached key does not match retrieved key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto log = Install(c.device_key);
    auto checked = key_.ValidateKey();
    // A second full operation on the same fake settings: signing must fail with the same text as
    // validation, and the two together account for the two closes below.
    auto signed_ = key_.Sign(message_);
    if (c.error == nullptr) {
      EXPECT_TRUE(checked.has_value());
      EXPECT_TRUE(signed_.has_value());
    } else {
      EXPECT_EQ(checked.error().text(), c.error);
      EXPECT_EQ(signed_.error().text(), c.error);
      EXPECT_EQ(log->last_mode, -1) << "nothing is signed before the key is checked";
    }
    EXPECT_EQ(log->last_path, (DerivationPath{44, 118, 0, 0, 3}));
    EXPECT_EQ(log->closes, 2) << "every operation closes the device";
  }
}

TEST_F(LedgerKey, SigningGivesTheLowSCompactForm) {
  const auto log = Install(Compressed(kSecret), /*fail_close=*/true);
  auto plain = key_.Sign(message_);
  ASSERT_TRUE(plain.has_value()) << plain.error().text();
  EXPECT_EQ(log->last_mode, 1);
  // The fake returned the high-S twin in DER, so equality with the low-S compact form shows that
  // both conversions took place.
  EXPECT_EQ(*plain, LowS(kSecret, message_));
  EXPECT_TRUE(key_.PubKey()->VerifySignature(message_, *plain));

  auto amino_json = key_.SignLedgerAminoJSON(message_);
  ASSERT_TRUE(amino_json.has_value());
  EXPECT_EQ(log->last_mode, 0);
  // The fake ignores the mode when it signs, so the two results agree; only the logged mode
  // differs.
  EXPECT_EQ(*amino_json, *plain);
  // A close error changes nothing.
  EXPECT_EQ(log->closes, 2);
}

TEST(ConvertDERtoBER, Table) {
  const Bytes low = LowS(kSecret, platform::ToBytes("abc"));
  const Bytes high = vyrop::testing::HighSTwin(low, vyrop::testing::kSecp256k1Order);
  // R = 1 and S = 2: short values are right-aligned.
  Bytes small(64, 0);
  // In DER this is 30 06 02 01 01 02 01 02, with one value byte for each number, so the output
  // must be padded on the left to 32 bytes.
  small[31] = 1;
  small[63] = 2;
  Bytes zero_r = low;
  // A zero R is well-formed DER and gets through the parser, so this row reaches the zero test
  // after it.
  std::fill(zero_r.begin(), zero_r.begin() + 32, 0);
  Bytes order_s = low;
  // The group order is the smallest S that is out of range, which makes this row the upper
  // boundary case.
  std::copy(vyrop::testing::kSecp256k1Order.begin(), vyrop::testing::kSecp256k1Order.end(), order_s.begin() + 32);

  struct Case {
    const char* why;
    Bytes der;
    std::optional<Bytes> compact;
  };
  const Case cases[] = {
      {"low S stays", Der(low), low},
      {"high S becomes n - S", Der(high), low},
      {"short values", Der(small), small},
      {"empty", Bytes{}, std::nullopt},
      {"not a sequence", Hex("3106020101020102"), std::nullopt},
      {"trailing byte", Hex("300602010102010200"), std::nullopt},
      {"R zero", Der(zero_r), std::nullopt},
      {"S at the group order", Der(order_s), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto converted = internal::ConvertDERtoBER(c.der);
    if (c.compact) {
      ASSERT_TRUE(converted.has_value()) << converted.error().text();
      EXPECT_EQ(*converted, *c.compact);
    } else {
      EXPECT_EQ(converted.error().text(), "malformed DER signature");
    }
  }
}

}  // namespace
}  // namespace sdk::crypto::ledger
