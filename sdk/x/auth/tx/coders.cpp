/*
 * Translates between wrapper builders and bytes, in the binary form and in JSON. Binary decoding
 * runs in stages: the layout of the outer bytes, their unknown fields, the outer record, then the
 * same field check and decoding for the body and for the auth info, and the first failure ends it.
 * Only after all stages is a wrapper assembled, from the decoded records and the received bytes
 * together. Encoding goes the other way and frames the byte parts the wrapper hands out. The
 * Default functions put these coders into closures, which hold a share of the codec where they
 * need one.
 */
#include "sdk/x/auth/tx/coders.h"

#include <fmt/format.h>

#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/wire.h"
#include "sdk/codec/unknownproto/unknownproto.h"
#include "sdk/types/errors/errors.h"

namespace sdk::x::auth::tx {

namespace errors = ::sdk::types::errors;
namespace pb = ::cosmos::tx::v1beta1;
namespace records = ::sdk::types::tx::records;
namespace unknownproto = codec::unknownproto;
namespace wire = platform::wire;
using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;

namespace {

// Only the text of the cause goes into the result, so errors::Is finds ErrTxDecode and not the
// cause. A cut-off tag reads "invalid length; unexpected EOF: tx parse error".
Error ParseError(const Error& cause) { return errors::Wrap(errors::ErrTxDecode, cause.text()); }

Error InvalidLength(const Error& cause) { return Error(fmt::format("invalid length; {}", cause.text())); }

// Every field length-delimited, field numbers never decreasing, every length prefix minimal.
Result<void> CheckRawLayout(ByteView bytes) {
  wire::Reader reader(bytes);
  // Zero lets the first field have any number; field number 0 itself is already refused by
  // ReadTag.
  uint32_t previous = 0;
  while (!reader.done()) {
    auto tag = reader.ReadTag();
    if (!tag) return InvalidLength(tag.error());
    if (tag->type != static_cast<uint8_t>(wire::WireType::kBytes)) {
      return Error(fmt::format("expected {} wire type, got {}", static_cast<int>(wire::WireType::kBytes), tag->type));
    }
    // Equal numbers pass, because every signature is one more field 3.
    if (tag->number < previous) {
      return Error(fmt::format("txRaw must follow the canonical raw layout, got tagNum {} after tagNum {}", tag->number,
                               previous));
    }
    previous = tag->number;
    // The prefix is parsed from the rest without moving the reader, since ReadDelimited below must
    // read it again. For 200 written as c8 81 00 the size is 3 while VarintSize(200) is 2, so it
    // is refused.
    auto prefix = wire::ParseVarint(reader.rest());
    if (!prefix) return InvalidLength(prefix.error());
    if (!prefix->minimal()) {
      return Error(fmt::format("length prefix varint for tagNum {} is not as short as possible, read {}, only need {}",
                               tag->number, prefix->size, wire::VarintSize(prefix->value)));
    }
    // Steps over prefix and content to the next tag without looking inside. A length beyond the
    // end fails here: 0a 05 01 announces five bytes and has one.
    if (auto value = reader.ReadDelimited(); !value) return InvalidLength(value.error());
  }
  return platform::Ok();
}

}  // namespace

Result<Bytes> EncodeTx(const ::sdk::types::Tx& tx) {
  auto builder = AsWrapper(tx);
  if (!builder) return builder.error();
  const Bytes& body = (*builder)->BodyBytes();
  const Bytes& auth_info = (*builder)->AuthInfoBytes();
  Bytes out;
  // The parts go out in the order 1, 2, 3, which CheckRawLayout demands when the bytes are read
  // back.
  if (!body.empty()) wire::AppendDelimited(out, 1, body);
  if (!auth_info.empty()) wire::AppendDelimited(out, 2, auth_info);
  // No test for emptiness here: an empty signature still takes its place as 1a 00, so the later
  // ones keep their positions.
  for (const std::string& signature : (*builder)->GetProtoTx().record().signatures()) {
    wire::AppendDelimited(out, 3, platform::AsBytes(signature));
  }
  return out;
}

Result<std::shared_ptr<wrapper>> DecodeTx(std::shared_ptr<const codec::Codec> cdc, ByteView bytes) {
  // Must look at the raw bytes before the codec does: a protobuf parser takes fields in any order,
  // and the parsed record no longer shows how they were laid out.
  if (auto layout = CheckRawLayout(bytes); !layout) return ParseError(layout.error());
  const unknownproto::RegistryResolver resolver(cdc->InterfaceRegistry());
  if (auto known = unknownproto::RejectUnknownFieldsStrict(bytes, pb::TxRaw(), resolver); !known) {
    return ParseError(known.error());
  }
  pb::TxRaw raw;
  VYROP_TRY(cdc->Unmarshal(bytes, raw));

  // A view into `raw`, which therefore has to stay unchanged until the bytes are copied in the
  // return statement.
  const ByteView body_bytes = platform::AsBytes(raw.body_bytes());
  // With `true`, unknown non-critical fields are let through and the result tells whether there
  // were some; unknown critical ones still fail. Field 1030 gives true, field 100 an error.
  auto non_criticals = unknownproto::RejectUnknownFields(body_bytes, pb::TxBody(), true, resolver);
  if (!non_criticals) return ParseError(non_criticals.error());
  records::TxBody body;
  if (auto decoded = cdc->Unmarshal(body_bytes, body); !decoded) return ParseError(decoded.error());

  const ByteView auth_info_bytes = platform::AsBytes(raw.auth_info_bytes());
  if (auto known = unknownproto::RejectUnknownFieldsStrict(auth_info_bytes, pb::AuthInfo(), resolver); !known) {
    return ParseError(known.error());
  }
  records::AuthInfo auth_info;
  if (auto decoded = cdc->Unmarshal(auth_info_bytes, auth_info); !decoded) return ParseError(decoded.error());

  records::Tx tx;
  pb::Tx& record = tx.mutable_record();
  *record.mutable_body() = body.record();
  *record.mutable_auth_info() = auth_info.record();
  *record.mutable_signatures() = raw.signatures();
  // The typed values beside the records' Any fields come along.
  tx.SetMessages(body.Messages());
  tx.SetExtensionOptions(body.ExtensionOptions());
  tx.SetNonCriticalExtensionOptions(body.NonCriticalExtensionOptions());
  tx.SetSignerInfos(auth_info.SignerInfos());
  // The received bytes go in beside the records, so encoding the result again gives the signed
  // bytes even where a fresh encoding would order fields differently. `cdc` is moved only here,
  // after its last use.
  return wrapper::FromDecoded(std::move(cdc), std::move(tx), platform::ToBytes(raw.body_bytes()),
                              platform::ToBytes(raw.auth_info_bytes()), *non_criticals);
}

// Reads the record and not the kept bytes, so a non-critical field that the record dropped does
// not appear in the JSON.
Result<Bytes> EncodeTxJSON(const codec::Codec& cdc, const ::sdk::types::Tx& tx) {
  auto builder = AsWrapper(tx);
  if (!builder) return builder.error();
  return cdc.MarshalJSON(&(*builder)->GetProtoTx().record());
}

Result<std::shared_ptr<wrapper>> DecodeTxJSON(std::shared_ptr<const codec::Codec> cdc, ByteView json) {
  records::Tx tx;
  if (auto decoded = cdc->UnmarshalJSON(json, &tx); !decoded) return ParseError(decoded.error());
  // With empty caches the wrapper has to encode body and auth info from the record when they are
  // asked for.
  return wrapper::FromDecoded(std::move(cdc), std::move(tx), {}, {}, false);
}

::sdk::types::TxEncoder DefaultTxEncoder() { return [](const ::sdk::types::Tx& tx) { return EncodeTx(tx); }; }

::sdk::types::TxDecoder DefaultTxDecoder(std::shared_ptr<const codec::Codec> cdc) {
  // The closure owns a share of the codec, so it may outlive the caller's pointer; each call
  // passes on a copy of that share.
  return [cdc = std::move(cdc)](ByteView bytes) -> Result<std::shared_ptr<::sdk::types::Tx>> {
    auto tx = DecodeTx(cdc, bytes);
    if (!tx) return tx.error();
    return std::shared_ptr<::sdk::types::Tx>(std::move(*tx));
  };
}

::sdk::types::TxEncoder DefaultJSONTxEncoder(std::shared_ptr<const codec::Codec> cdc) {
  return [cdc = std::move(cdc)](const ::sdk::types::Tx& tx) { return EncodeTxJSON(*cdc, tx); };
}

::sdk::types::TxDecoder DefaultJSONTxDecoder(std::shared_ptr<const codec::Codec> cdc) {
  return [cdc = std::move(cdc)](ByteView json) -> Result<std::shared_ptr<::sdk::types::Tx>> {
    auto tx = DecodeTxJSON(cdc, json);
    if (!tx) return tx.error();
    return std::shared_ptr<::sdk::types::Tx>(std::move(*tx));
  };
}

}  // namespace sdk::x::auth::tx
