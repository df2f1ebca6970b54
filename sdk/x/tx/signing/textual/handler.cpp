/*
 * Turns a transaction into the screens a signer reads, encodes those screens as sign bytes, and
 * can read screens back into a transaction. GetSignBytes calls Screens, which packs the raw
 * transaction bytes and the signer data into one TextualData message and formats it with the
 * renderer listed for that type. The built-in one, txValueRenderer, decodes the bytes, copies the
 * fields into an Envelope, has that laid out like any other message, then reshapes the result. The
 * tables of scalar and message renderers are filled by the constructor, so later definitions
 * replace built-in entries.
 */
#include "sdk/x/tx/signing/textual/handler.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>
#include <google/protobuf/any.pb.h>

#include "consensus/libs/protoio/protoio.h"
#include "cosmos/msg/v1/msg.pb.h"
#include "cosmos/tx/signing/v1beta1/signing.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "cosmos_proto/cosmos.pb.h"
#include "platform/error.h"
#include "platform/sha256.h"
#include "sdk/types/bech32/bech32.h"
#include "sdk/x/tx/signing/textual/coerce.h"
#include "sdk/x/tx/signing/textual/message.h"
#include "sdk/x/tx/signing/textual/scalars.h"
#include "sdk/x/tx/signing/textual/time.h"
#include "textual.pb.h"


namespace sdk::x::tx::signing::textual {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using platform::Bytes;
using platform::Error;
using platform::Ok;
namespace txpb = ::cosmos::tx::v1beta1;

// Deeper screens than this cannot come from a message the protobuf decoder accepts.
constexpr int64_t kMaxIndent = 256;

// Top-level titles shown only in expert mode.
bool IsExpertTitle(std::string_view title) {
  static constexpr std::string_view kExpert[] = {
      "Address",      "Public key",   "Fee payer",         "Fee granter",
      "Gas limit",    "Timeout height", "Timeout timestamp", "Unordered",
      "Other signer", "Extension options", "Non critical extension options", "Hash of raw bytes"};
  for (std::string_view t : kExpert) {
    if (t == title) return true;
  }
  return false;
}

// An empty text is refused, so " Any" with nothing before it gives no count. Length is not
// limited, as the digits are carried over as text.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "N Any", the header of the message list, giving N.
std::optional<std::string_view> MessageListCount(std::string_view content) {
  if (!content.ends_with(" Any")) return std::nullopt;
  content.remove_suffix(4);
  if (!AllDigits(content)) return std::nullopt;
  return content;
}

// "This transaction has N Message" or "... Messages", giving N.
std::optional<std::string_view> MessageSentenceCount(std::string_view content) {
  constexpr std::string_view kPrefix = "This transaction has ";
  if (!content.starts_with(kPrefix)) return std::nullopt;
  content.remove_prefix(kPrefix.size());
  // Dropping one trailing s lets the singular and the plural share the next test: "2 Messages"
  // becomes "2 Message", and taking off the 8 characters of " Message" leaves "2".
  if (content.ends_with('s')) content.remove_suffix(1);
  if (!content.ends_with(" Message")) return std::nullopt;
  content.remove_suffix(8);
  if (!AllDigits(content)) return std::nullopt;
  return content;
}

// Each part is preceded by its length as 8 big-endian bytes, which fixes where the body ends.
// Without the lengths, body "ab" with auth info "c" would hash the same as "a" with "bc".
std::string HashOfRawBytes(const std::string& body, const std::string& auth_info) {
  platform::Sha256Hasher hasher;
  auto length = [&](uint64_t n) {
    uint8_t be[8];
    for (int i = 7; i >= 0; --i, n >>= 8) be[i] = static_cast<uint8_t>(n);
    hasher.Update(platform::ByteView(be, 8));
  };
  length(body.size());
  hasher.Update(platform::AsBytes(body));
  length(auth_info.size());
  hasher.Update(platform::AsBytes(auth_info));
  std::string hex;
  for (uint8_t b : hasher.Final()) hex += fmt::format("{:02x}", b);
  return hex;
}

// Empty input is accepted and gives a message with no field set. On failure the message may be
// partly filled, so callers must give up on it.
Result<void> Decode(const std::string& bytes, Message& message) {
  if (bytes.size() > INT_MAX || !message.ParseFromString(bytes)) {
    return Error(fmt::format("failed to unmarshal {}: proto: cannot parse invalid wire-format data",
                             message.GetDescriptor()->full_name()));
  }
  return Ok();
}

// Who a signer text names: its address bytes, so that the account and the validator-operator address of
// one key (two prefixes over the same bytes) are one signer. A text that is no bech32 address stands for
// itself.
std::string SignerIdentity(const std::string& text) {
  auto decoded = sdk::types::bech32::DecodeAndConvert(text);
  // The two tags keep the kinds apart: a plain text can never equal the identity of a decoded
  // address, even if its characters match the address bytes.
  if (!decoded) return "text:" + text;
  return "bytes:" + platform::ToString(decoded->data);
}

// Every signer the messages name, in order, then the fee payer; each once, by its address bytes.
Result<std::vector<std::string>> Signers(const txpb::TxBody& body, const txpb::AuthInfo& auth_info) {
  // The two lists grow together: identities is searched for duplicates, while signers keeps the
  // first spelling met, in order of first appearance.
  std::vector<std::string> signers;
  std::vector<std::string> identities;
  auto add = [&](const std::string& s) {
    std::string identity = SignerIdentity(s);
    if (std::find(identities.begin(), identities.end(), identity) != identities.end()) return;
    identities.push_back(std::move(identity));
    signers.push_back(s);
  };
  for (const auto& any : body.messages()) {
    VYROP_ASSIGN(prototype, GlobalTypes()->FindMessageByURL(any.type_url()));
    std::unique_ptr<Message> message(prototype->New());
    VYROP_TRY(Decode(any.value(), *message));
    const Descriptor* desc = message->GetDescriptor();
    // The option is declared as a list of texts, so anything else cannot reach this point.
    const auto& fields = desc->options().GetRepeatedExtension(::cosmos::msg::v1::signer);
    for (const std::string& name : fields) {
      const FieldDescriptor* fd = desc->FindFieldByName(name);
      if (fd == nullptr || fd->is_repeated() || fd->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
        return Error(fmt::format("expected []string, got {}", fd == nullptr ? "<nil>" : fd->type_name()));
      }
      add(message->GetReflection()->GetString(*message, fd));
    }
  }
  // The payer comes last, and only if no message already named it. Parse assigns signer infos by
  // position in this list, so the order matters.
  const std::string& payer = auth_info.fee().payer();
  if (!payer.empty()) add(payer);
  return signers;
}

// Converts between TextualData and screens by way of an Envelope. Format and Parse have to change
// together, since the reshaping of screens in one is undone in the other.
class txValueRenderer final : public ValueRenderer {
 public:
  explicit txValueRenderer(const SignModeHandler* tr) : tr_(tr) {}

  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override {
    const Message* message = value.message();
    if (message == nullptr || message->GetDescriptor()->full_name() != "TextualData") {
      return Error(fmt::format("expected Tx, got {}", value.TypeName()));
    }
    ::TextualData data;
    VYROP_TRY(coerceToMessage(*message, data));
    txpb::TxBody body;
    txpb::AuthInfo auth_info;
    VYROP_TRY(Decode(data.body_bytes(), body));
    VYROP_TRY(Decode(data.auth_info_bytes(), auth_info));

    const ::SignerData& signer = data.signer_data();
    auto envelope = std::make_shared<::Envelope>();
    envelope->set_chain_id(signer.chain_id());
    envelope->set_account_number(signer.account_number());
    envelope->set_sequence(signer.sequence());
    envelope->set_address(signer.address());
    // The presence test matters: mutable_public_key alone would mark the key as set, and an absent
    // key would turn into an empty one.
    if (signer.has_pub_key()) *envelope->mutable_public_key() = signer.pub_key();
    *envelope->mutable_message() = body.messages();
    envelope->set_memo(body.memo());
    *envelope->mutable_fees() = auth_info.fee().amount();  // a missing fee reads as an empty one
    envelope->set_fee_payer(auth_info.fee().payer());
    envelope->set_fee_granter(auth_info.fee().granter());
    envelope->set_gas_limit(auth_info.fee().gas_limit());
    envelope->set_timeout_height(body.timeout_height());
    // A missing public key compares as empty value bytes.
    for (const auto& info : auth_info.signer_infos()) {
      // The signer's own info is left out, since its key and sequence have fields of their own.
      // The others keep their order, which Parse depends on when it hands them out again.
      if (info.public_key().value() != signer.pub_key().value()) *envelope->add_other_signer() = info;
    }
    *envelope->mutable_extension_options() = body.extension_options();
    *envelope->mutable_non_critical_extension_options() = body.non_critical_extension_options();
    // Hashes the bytes as they came in, not a new encoding of body and auth_info, so two encodings
    // that decode to the same fields still give different screens.
    envelope->set_hash_of_raw_bytes(HashOfRawBytes(data.body_bytes(), data.auth_info_bytes()));
    envelope->set_unordered(body.unordered());
    if (body.has_timeout_timestamp()) *envelope->mutable_timeout_timestamp() = body.timeout_timestamp();

    auto renderer = tr_->GetMessageValueRenderer(::Envelope::descriptor());
    VYROP_ASSIGN(rendered, renderer->Format(context, Value::Message(envelope)));
    std::vector<Screen> screens;
    // Drops the "Envelope object" header, which Parse puts back. The test for empty is needed
    // because begin() + 1 would lie past the end of an empty list.
    if (!rendered.empty()) screens.assign(std::make_move_iterator(rendered.begin() + 1), std::make_move_iterator(rendered.end()));
    // The fields stood at level 1 under the dropped header, so level 1 becomes 0 and 2 becomes 1.
    for (Screen& s : screens) --s.Indent;

    std::string expert_title;  // the level-0 title whose screens are being marked
    for (Screen& s : screens) {
      if (s.Indent == 0) {
        // "Other signer" sets expert_title, the nested screens inherit it, and the titleless "End
        // of Other signer" leaves it in place. The next level-0 screen then clears it or, if it
        // has an expert title itself, replaces it.
        if (IsExpertTitle(s.Title)) {
          expert_title = s.Title;
        } else if (!(s.Title.empty() && !expert_title.empty() && s.Content == "End of " + expert_title)) {
          expert_title.clear();
        }
        if (s.Title == "Message") {
          if (auto count = MessageListCount(s.Content)) {
            s.Title.clear();
            // count is a view into s.Content, so the new sentence is built in full before the
            // assignment replaces that text. "1 Any" gives "This transaction has 1 Message".
            s.Content = fmt::format("This transaction has {} Message{}", *count, *count == "1" ? "" : "s");
          }
        }
      }
      if (!expert_title.empty()) s.Expert = true;
    }
    return screens;
  }

  // Undoes the reshaping of Format, lets the Envelope renderer read the fields, then builds the
  // transaction anew. The Expert flag is not copied, so it has no say in the result.
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override {
    std::vector<Screen> nested;
    nested.reserve(screens.size() + 1);
    nested.push_back(Screen{.Content = "Envelope object"});
    for (const Screen& s : screens) {
      // Each level of nesting is one level of indentation, and the readers recurse once per level.
      if (s.Indent < 0 || s.Indent > kMaxIndent) {
        // Refused before the + 1 below, which would overflow for the largest int64. Both ends are
        // allowed, so the deepest screen passed on has level 257.
        return Error(fmt::format("bad indentation {}: want 0 to {}", s.Indent, kMaxIndent));
      }
      Screen n{.Title = s.Title, .Content = s.Content, .Indent = s.Indent + 1};
      // Only the sentence Format writes in place of the message-list header: a memo holding it stays a memo.
      if (s.Indent == 0 && s.Title.empty()) {
        // "This transaction has 2 Messages" goes back to title "Message" with content "2 Any".
        // Other titleless screens, such as "End of Message", pass through unchanged.
        if (auto count = MessageSentenceCount(s.Content)) {
          n.Title = "Message";
          n.Content = fmt::format("{} Any", *count);
        }
      }
      nested.push_back(std::move(n));
    }
    auto renderer = tr_->GetMessageValueRenderer(::Envelope::descriptor());
    VYROP_ASSIGN(parsed, renderer->Parse(context, nested));
    ::Envelope envelope;
    VYROP_TRY(coerceToMessage(*parsed.message(), envelope));

    txpb::TxBody body;
    *body.mutable_messages() = envelope.message();
    body.set_memo(envelope.memo());
    body.set_timeout_height(envelope.timeout_height());
    if (envelope.has_timeout_timestamp()) *body.mutable_timeout_timestamp() = envelope.timeout_timestamp();
    body.set_unordered(envelope.unordered());
    *body.mutable_extension_options() = envelope.extension_options();
    *body.mutable_non_critical_extension_options() = envelope.non_critical_extension_options();
    txpb::AuthInfo auth_info;
    txpb::Fee* fee = auth_info.mutable_fee();
    *fee->mutable_amount() = envelope.fees();
    fee->set_gas_limit(envelope.gas_limit());
    fee->set_payer(envelope.fee_payer());
    fee->set_granter(envelope.fee_granter());

    VYROP_ASSIGN(signers, Signers(body, auth_info));
    const std::string own = SignerIdentity(envelope.address());
    // Index of the next shown info not yet handed out. If the messages name addr2 and then addr1,
    // and addr1 is the address shown, the result is other_signer(0) followed by the info built for
    // addr1.
    int other = 0;
    for (const std::string& signer : signers) {
      if (SignerIdentity(signer) == own) {
        txpb::SignerInfo* info = auth_info.add_signer_infos();
        if (envelope.has_public_key()) *info->mutable_public_key() = envelope.public_key();
        // Format left this signer's info out, so its mode is not on the screens and is filled in
        // here.
        info->mutable_mode_info()->mutable_single()->set_mode(::cosmos::tx::signing::v1beta1::SIGN_MODE_TEXTUAL);
        info->set_sequence(envelope.sequence());
      } else {
        // Without this test, more signers than shown infos would make other_signer read past the
        // end of the list.
        if (other >= envelope.other_signer_size()) {
          return Error(fmt::format("signer {} is not among the {} other signers shown", signer,
                                   envelope.other_signer_size()));
        }
        *auth_info.add_signer_infos() = envelope.other_signer(other++);
      }
    }

    auto data = std::make_shared<::TextualData>();
    VYROP_ASSIGN(body_bytes, consensus::libs::protoio::MarshalDeterministic(body));
    VYROP_ASSIGN(auth_info_bytes, consensus::libs::protoio::MarshalDeterministic(auth_info));
    data->set_body_bytes(platform::ToString(body_bytes));
    data->set_auth_info_bytes(platform::ToString(auth_info_bytes));
    ::SignerData* signer_data = data->mutable_signer_data();
    signer_data->set_address(envelope.address());
    signer_data->set_chain_id(envelope.chain_id());
    signer_data->set_account_number(envelope.account_number());
    signer_data->set_sequence(envelope.sequence());
    if (envelope.has_public_key()) *signer_data->mutable_pub_key() = envelope.public_key();
    return Value::Message(std::move(data));
  }

 private:
  // A plain pointer, not an owner: the handler keeps this renderer in messages_, and a shared
  // pointer back would form a cycle that is never freed.
  const SignModeHandler* tr_;
};

}  // namespace

SignModeHandler::SignModeHandler(SignModeOptions options)
    : fileResolver_(options.FileResolver ? std::move(options.FileResolver) : GlobalFiles()),
      typeResolver_(options.TypeResolver ? std::move(options.TypeResolver) : GlobalTypes()),
      coinMetadataQuerier_(std::move(options.CoinMetadataQuerier)) {
  // Must run after coinMetadataQuerier_ is set, because the coin renderer is made from it. Some
  // entries also keep the address of this handler.
  FillTables();
}

// A table is filled only while it does not exist, so later calls leave replaced entries alone.
// Scalars map to functions that make a renderer for a given field, messages to ready renderers
// shared between lookups.
void SignModeHandler::FillTables() {
  if (!scalars_) {
    scalars_.emplace();
    (*scalars_)["cosmos.Int"] = [](const FieldDescriptor* fd) { return NewIntValueRenderer(fd); };
    (*scalars_)["cosmos.Dec"] = [](const FieldDescriptor*) { return std::make_shared<const decValueRenderer>(); };
  }
  if (!messages_) {
    messages_.emplace();
    (*messages_)["cosmos.base.v1beta1.Coin"] = std::make_shared<const coinsValueRenderer>(coinMetadataQuerier_);
    (*messages_)["google.protobuf.Duration"] = std::make_shared<const durationValueRenderer>();
    (*messages_)["google.protobuf.Timestamp"] = std::make_shared<const timestampValueRenderer>();
    (*messages_)["google.protobuf.Any"] = std::make_shared<const anyValueRenderer>(this);
    (*messages_)["TextualData"] = NewTxValueRenderer(this);
  }
}

void SignModeHandler::DefineScalar(const std::string& scalar, ValueRendererCreator creator) {
  FillTables();
  (*scalars_)[scalar] = std::move(creator);
}

void SignModeHandler::DefineMessageRenderer(const std::string& full_name,
                                            std::shared_ptr<const ValueRenderer> renderer) {
  // Later lookups give the new renderer, while shared pointers handed out earlier keep the old
  // one. An entry for "TextualData" or "Envelope" changes how whole transactions are shown.
  FillTables();
  (*messages_)[full_name] = std::move(renderer);
}

// Repetition is not looked at, so a repeated field gets the renderer chosen by its element type.
Result<std::shared_ptr<const ValueRenderer>> SignModeHandler::GetFieldValueRenderer(const FieldDescriptor* fd) const {
  switch (fd->type()) {
    case FieldDescriptor::TYPE_STRING: {
      const std::string& scalar = fd->options().GetExtension(cosmos_proto::scalar);
      if (!scalar.empty()) {
        // A scalar name without an entry is no error: the field falls back to plain text.
        if (auto it = scalars_->find(scalar); it != scalars_->end()) return it->second(fd);
      }
      return std::shared_ptr<const ValueRenderer>(std::make_shared<const stringValueRenderer>());
    }
    case FieldDescriptor::TYPE_BYTES:
      return std::shared_ptr<const ValueRenderer>(std::make_shared<const bytesValueRenderer>());
    case FieldDescriptor::TYPE_UINT32:
    case FieldDescriptor::TYPE_UINT64:
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_INT64:
      return NewIntValueRenderer(fd);
    case FieldDescriptor::TYPE_ENUM:
      return NewEnumValueRenderer(fd);
    case FieldDescriptor::TYPE_MESSAGE: {
      const Descriptor* md = fd->message_type();
      // The table comes before the map test, so an entry defined under the name of a map's entry
      // type would be used instead of the error.
      if (auto it = messages_->find(md->full_name()); it != messages_->end()) return it->second;
      if (fd->is_map()) return Error("value renderers cannot format value of type map");
      return NewMessageValueRenderer(this, md);
    }
    case FieldDescriptor::TYPE_BOOL:
      return std::shared_ptr<const ValueRenderer>(std::make_shared<const boolValueRenderer>());
    default:
      // Floating point, groups, and the sint and fixed-width integers end up here.
      return Error(fmt::format("value renderers cannot format value of type {}", fd->type_name()));
  }
}

std::shared_ptr<const ValueRenderer> SignModeHandler::GetMessageValueRenderer(const Descriptor* desc) const {
  if (auto it = messages_->find(desc->full_name()); it != messages_->end()) return it->second;
  // The fallback is made afresh on each call and not stored, so a later DefineMessageRenderer for
  // the type still takes effect.
  return NewMessageValueRenderer(this, desc);
}

Result<std::vector<Screen>> SignModeHandler::Screens(const CallContext& context, const signmode::SignerData& signer,
                                                     const signmode::TxData& tx) const {
  auto data = std::make_shared<::TextualData>();
  data->set_body_bytes(platform::ToString(tx.BodyBytes));
  data->set_auth_info_bytes(platform::ToString(tx.AuthInfoBytes));
  ::SignerData* sd = data->mutable_signer_data();
  sd->set_address(signer.Address);
  sd->set_chain_id(signer.ChainID);
  sd->set_account_number(signer.AccountNumber);
  sd->set_sequence(signer.Sequence);
  // With no key given the field stays absent, and Format then passes none on to the Envelope.
  if (signer.PubKey) *sd->mutable_pub_key() = *signer.PubKey;
  return GetMessageValueRenderer(::TextualData::descriptor())->Format(context, Value::Message(std::move(data)));
}

Result<Bytes> SignModeHandler::GetSignBytes(const CallContext& context, const signmode::SignerData& signer,
                                            const signmode::TxData& tx) const {
  VYROP_ASSIGN(screens, Screens(context, signer, tx));
  // The whole list is encoded, screens marked expert included, so hiding those from a reader does
  // not take them out of what is signed.
  return EncodeScreens(screens);
}

Result<std::shared_ptr<SignModeHandler>> NewSignModeHandler(SignModeOptions options) {
  // The constructor does not test this itself, so handlers should be made here, where the failure
  // can be returned.
  if (!options.CoinMetadataQuerier) return Error("coinMetadataQuerier must be non-empty");
  return std::make_shared<SignModeHandler>(std::move(options));
}

std::shared_ptr<const ValueRenderer> NewTxValueRenderer(const SignModeHandler* handler) {
  return std::make_shared<const txValueRenderer>(handler);
}

}  // namespace sdk::x::tx::signing::textual
