/*
 * Answers lookups of files, message types and extensions from the generated descriptor pool, which
 * holds the schemas compiled into the program. The two resolvers keep no state of their own, and
 * one shared instance of each is made on first use. A null answer from the pool becomes the error
 * "proto: not found", so callers do not receive a null descriptor as a success.
 */
#include "sdk/x/tx/signing/resolvers.h"

#include <set>
#include <string>
#include <vector>

#include "proto_files.h"

namespace sdk::x::tx::signing {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using platform::Error;
using platform::Result;

// Built once on first use and copied into each failing result.
const Error& NotFound() {
  static const Error err("proto: not found");
  return err;
}

const DescriptorPool& Pool() { return *DescriptorPool::generated_pool(); }

class GeneratedFiles final : public ProtoFileResolver {
 public:
  Result<const Descriptor*> FindDescriptorByName(std::string_view full_name) const override {
    if (const auto* desc = Pool().FindMessageTypeByName(std::string(full_name))) return desc;
    return NotFound();
  }
  Result<const FileDescriptor*> FindFileByPath(std::string_view path) const override {
    if (const auto* file = Pool().FindFileByName(std::string(path))) return file;
    return NotFound();
  }
  // The pool cannot list its files: the compiled ones and everything they import, each once.
  void RangeFiles(const std::function<bool(const FileDescriptor&)>& visit) const override {
    std::set<std::string> seen;
    std::vector<const FileDescriptor*> pending;
    for (const std::string_view path : proto::CompiledFiles()) {
      // A listed path that the pool does not know is skipped without an error.
      if (const auto* file = Pool().FindFileByName(std::string(path))) pending.push_back(file);
    }
    // The list grows while it is walked, so the loop goes by index: push_back may move the storage
    // and would invalidate iterators. If two files import the same third one, it is queued twice,
    // but the set of names lets it through once. This also ends the walk.
    for (size_t i = 0; i < pending.size(); ++i) {
      const FileDescriptor* file = pending[i];
      if (!seen.insert(file->name()).second) continue;
      if (!visit(*file)) return;
      for (int d = 0; d < file->dependency_count(); ++d) pending.push_back(file->dependency(d));
    }
  }
};

class GeneratedTypes final : public TypeResolver {
 public:
  Result<const FieldDescriptor*> FindExtensionByName(std::string_view full_name) const override {
    if (const auto* ext = Pool().FindExtensionByName(std::string(full_name))) return ext;
    return NotFound();
  }
  Result<const FieldDescriptor*> FindExtensionByNumber(const Descriptor& extendee, int number) const override {
    if (const auto* ext = Pool().FindExtensionByNumber(&extendee, number)) return ext;
    return NotFound();
  }
  Result<const Message*> FindMessageByName(std::string_view full_name) const override {
    const auto* desc = Pool().FindMessageTypeByName(std::string(full_name));
    if (!desc) return NotFound();
    // Knowing the descriptor is not enough to create messages; the generated factory must also
    // have a prototype for it.
    if (const auto* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(desc)) {
      return prototype;
    }
    return NotFound();
  }
  Result<const Message*> FindMessageByURL(std::string_view url) const override {
    // "a/b/c.D" gives "c.D", and a text without a slash is taken whole as the name.
    const size_t slash = url.rfind('/');
    return FindMessageByName(slash == std::string_view::npos ? url : url.substr(slash + 1));
  }
};

}  // namespace

std::shared_ptr<const ProtoFileResolver> GlobalFiles() {
  static const auto files = std::make_shared<const GeneratedFiles>();
  return files;
}

std::shared_ptr<const TypeResolver> GlobalTypes() {
  static const auto types = std::make_shared<const GeneratedTypes>();
  return types;
}

}  // namespace sdk::x::tx::signing
