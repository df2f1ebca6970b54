// Bank and authorization input: a stored balance in either of its forms, and decoded records going
// through the bank rules and the send and stake authorizations, none of which may stop the program.
#include "cosmos/bank/v1beta1/genesis.pb.h"
#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "fuzz/fuzz.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/context.h"
#include "sdk/types/math/int.h"
#include "sdk/x/bank/types/bank.h"
#include "sdk/x/bank/types/genesis.h"
#include "sdk/x/bank/types/send_authorization.h"
#include "sdk/x/staking/types/authz.h"

namespace {

namespace bankpb = ::cosmos::bank::v1beta1;
namespace stakingpb = ::cosmos::staking::v1beta1;

class Meter final : public sdk::types::GasMeter {
 public:
  platform::Result<void> ConsumeGas(sdk::types::Gas amount, std::string_view) override {
    consumed_ += amount;
    return platform::Ok();
  }

 private:
  sdk::types::Gas consumed_ = 0;
};

class Exec final : public sdk::types::ExecutionContext {
 public:
  sdk::types::GasMeter& GasMeter() const override { return meter_; }

 private:
  mutable Meter meter_;
};

template <class M>
bool Decode(platform::ByteView bytes, M& out) {
  return sdk::codec::types::Unmarshal(bytes, out).has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::ByteView input = fuzz::Input(data, size);

  // A stored balance: an integer read back re-encodes to the same value.
  if (auto balance = sdk::x::bank::types::DecodeLegacyBalance(input); balance && !balance->IsNil()) {
    auto again = sdk::x::bank::types::DecodeLegacyBalance(platform::AsBytes(sdk::types::intValueCodec.Encode(*balance)));
    fuzz::Check(again && again->Equal(*balance), "a stored balance re-reads to itself");
  }

  // The rules over decoded records: answers only.
  bankpb::GenesisState genesis;
  if (Decode(input, genesis)) {
    (void)sdk::x::bank::types::Validate(genesis);
    for (const auto& metadata : genesis.denom_metadata()) (void)sdk::x::bank::types::Validate(metadata);
  }
  bankpb::Input multi_input;
  if (Decode(input, multi_input)) (void)sdk::x::bank::types::ValidateBasic(multi_input);

  // The first half as the authorization, the rest as the message.
  const platform::ByteView first = input.first(size / 2);
  const platform::ByteView rest = input.subspan(size / 2);
  const Exec exec;
  bankpb::SendAuthorization send_auth;
  bankpb::MsgSend send;
  if (Decode(first, send_auth) && Decode(rest, send)) {
    const sdk::x::bank::types::SendAuthorization auth(send_auth);
    (void)auth.ValidateBasic();
    (void)auth.Accept(exec, sdk::codec::types::ProtoValue<bankpb::MsgSend>(send));
  }
  stakingpb::StakeAuthorization stake_auth;
  stakingpb::MsgBeginRedelegate redelegate;
  if (Decode(first, stake_auth) && Decode(rest, redelegate)) {
    const sdk::x::staking::types::StakeAuthorization auth(stake_auth);
    (void)auth.ValidateBasic();
    (void)auth.MsgTypeURL();
    (void)auth.Accept(exec, sdk::codec::types::ProtoValue<stakingpb::MsgBeginRedelegate>(redelegate));
  }
  return 0;
}
