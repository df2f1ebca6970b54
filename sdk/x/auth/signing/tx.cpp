/*
 * Supplies the sentinel time that stands for an unset transaction timeout.
 */
#include "sdk/x/auth/signing/tx.h"

namespace sdk::x::auth::signing {

google::protobuf::Timestamp ZeroTime() {
  google::protobuf::Timestamp zero;
  zero.set_seconds(-62135596800);  // 0001-01-01T00:00:00Z
  return zero;
}

}  // namespace sdk::x::auth::signing
