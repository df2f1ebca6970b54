#include "sdk/x/bank/types/send_authorization.h"

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "sdk/codec/types/any.h"

namespace sdk::x::bank::types {

std::string SendAuthorization::MsgTypeURL() const {
  return codec::types::MsgTypeURL(cosmos::bank::v1beta1::MsgSend::default_instance());
}

}  // namespace sdk::x::bank::types
