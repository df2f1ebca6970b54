// sdk/x/tx/signing/context.h — whose signatures a transaction message needs.
//
// The signer fields of a message type are named by its `(cosmos.msg.v1.signer)` option. A field holds
// an address text (decoded with the account codec, or with the validator codec when the field's
// `(cosmos_proto.scalar)` is "cosmos.ValidatorAddressString"), or a message whose own option names
// exactly one signer field, followed down to the maximum recursion depth. The extraction function of a
// type is compiled once and cached; a context may be shared between threads.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <google/protobuf/message.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/x/tx/signing/address_codec.h"
#include "sdk/x/tx/signing/resolvers.h"

namespace sdk::x::tx::signing {

// The ordered signer addresses of one message.
using GetSignersFunc = std::function<platform::Result<std::vector<platform::Bytes>>(const google::protobuf::Message&)>;

inline constexpr int kDefaultMaxRecursionDepth = 32;

struct Options {
  std::shared_ptr<const ProtoFileResolver> file_resolver;  // absent: GlobalFiles()
  std::shared_ptr<const TypeResolver> type_resolver;       // absent: GlobalTypes()
  std::shared_ptr<const signing::AddressCodec> address_codec;            // required
  std::shared_ptr<const signing::AddressCodec> validator_address_codec;  // required
  // Signer functions by message full name, for types whose signers the option cannot describe.
  std::map<std::string, GetSignersFunc, std::less<>> custom_get_signers;
  int max_recursion_depth = 0;  // zero or negative: 32
};

class Context {
 public:
  // Fails with "address codec is required", then "validator address codec is required".
  static platform::Result<std::unique_ptr<Context>> New(Options options);

  // The signers of `message`, in option order. Errors are plain texts or the codecs' errors.
  platform::Result<std::vector<platform::Bytes>> GetSigners(const google::protobuf::Message& message) const;

  // Compiles the signer function of every input type of every Msg service of the file resolver, and
  // reports every problem found as one error (texts joined by line feeds).
  platform::Result<void> Validate() const;

  const std::shared_ptr<const signing::AddressCodec>& AddressCodec() const { return address_codec_; }
  const std::shared_ptr<const signing::AddressCodec>& ValidatorAddressCodec() const { return validator_address_codec_; }
  const std::shared_ptr<const ProtoFileResolver>& FileResolver() const { return file_resolver_; }
  const std::shared_ptr<const signing::TypeResolver>& TypeResolver() const { return type_resolver_; }
  int MaxRecursionDepth() const { return max_recursion_depth_; }

 private:
  explicit Context(Options options);

  platform::Result<GetSignersFunc> SignersFunc(const google::protobuf::Descriptor& type) const;
  platform::Result<GetSignersFunc> Compile(const google::protobuf::Descriptor& type) const;
  platform::Result<void> Nested(const google::protobuf::Message& value, int depth, std::vector<platform::Bytes>& out) const;
  const signing::AddressCodec& CodecFor(const google::protobuf::FieldDescriptor& field) const;

  std::shared_ptr<const ProtoFileResolver> file_resolver_;
  std::shared_ptr<const signing::TypeResolver> type_resolver_;
  std::shared_ptr<const signing::AddressCodec> address_codec_;
  std::shared_ptr<const signing::AddressCodec> validator_address_codec_;
  mutable std::shared_mutex cache_mu_;
  mutable std::unordered_map<std::string, GetSignersFunc> cache_;
  std::map<std::string, GetSignersFunc, std::less<>> custom_get_signers_;
  int max_recursion_depth_;
};

// Context::New, under the name the callers know.
inline platform::Result<std::unique_ptr<Context>> NewContext(Options options) { return Context::New(std::move(options)); }

}  // namespace sdk::x::tx::signing
