// sdk/x/auth/tx/coders.h — the standard transaction encoders and decoders.
//
// The binary form is a TxRaw: the body and auth-info encodings exactly as they were signed, then the
// signatures. The decoder refuses bytes that do not follow the canonical raw layout (every field
// length-delimited, field numbers never decreasing, every length prefix in its fewest bytes) or that
// carry fields the schemas do not know, and keeps the body and auth-info bytes as received.
#pragma once
#include <memory>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/codec.h"
#include "sdk/types/tx_msg.h"
#include "sdk/x/auth/tx/builder.h"

namespace sdk::x::auth::tx {

// The TxRaw of a builder: field 1 when the body bytes are not empty, field 2 when the auth-info bytes
// are not empty, one field 3 per signature (an empty one included). A transaction that is not a
// builder fails with "expected *tx.wrapper, got %T".
platform::Result<platform::Bytes> EncodeTx(const ::sdk::types::Tx& tx);

// The builder of `bytes`. Every failure but the codec's own TxRaw decoding is tx parse error (root
// codespace) wrapped with the cause: "invalid length; %w", "expected 2 wire type, got %d",
// "txRaw must follow the canonical raw layout, got tagNum %d after tagNum %d",
// "length prefix varint for tagNum %d is not as short as possible, read %d, only need %d", and the
// unknown-field checks' and the codec's errors. The body may carry unknown non-critical fields (the
// builder records it); the raw transaction and the auth info may not.
platform::Result<std::shared_ptr<wrapper>> DecodeTx(std::shared_ptr<const codec::Codec> cdc, platform::ByteView bytes);

// The protobuf JSON of a builder's record through the codec; "expected *tx.wrapper, got %T" otherwise.
platform::Result<platform::Bytes> EncodeTxJSON(const codec::Codec& cdc, const ::sdk::types::Tx& tx);

// A builder of the transaction record in the first JSON value of `json` (what follows is not read),
// with empty caches; a failure is tx parse error wrapped with the codec's error. No layout or
// unknown-field check is made here.
platform::Result<std::shared_ptr<wrapper>> DecodeTxJSON(std::shared_ptr<const codec::Codec> cdc, platform::ByteView json);

// The four coders as the transaction configuration stores them.
::sdk::types::TxEncoder DefaultTxEncoder();
::sdk::types::TxDecoder DefaultTxDecoder(std::shared_ptr<const codec::Codec> cdc);
::sdk::types::TxEncoder DefaultJSONTxEncoder(std::shared_ptr<const codec::Codec> cdc);
::sdk::types::TxDecoder DefaultJSONTxDecoder(std::shared_ptr<const codec::Codec> cdc);

}  // namespace sdk::x::auth::tx
