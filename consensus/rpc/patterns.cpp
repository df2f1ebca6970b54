/*
 * Holds two compiled regular expressions for the whole process. CompilePatterns fills the shared
 * State, and the accessors return references into it. Calling an accessor before that stops the
 * program instead of following a null pointer.
 */
#include "consensus/rpc/patterns.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace consensus::rpc {
namespace {

struct Patterns {
  std::unique_ptr<const RE2> client_port;
  std::unique_ptr<const RE2> server_integer;
};

Patterns& State() {
  // Created on the first call, so it exists no matter which file's start-up code asks first.
  static Patterns patterns;
  return patterns;
}

std::unique_ptr<const RE2> Compile(std::string_view text) {
  RE2::Options options;
  options.set_log_errors(false);  // a failure is reported once, by the stop below
  auto pattern = std::make_unique<const RE2>(text, options);
  if (!pattern->ok()) platform::fatal("invalid RPC pattern " + std::string(text) + ": " + pattern->error());
  return pattern;
}

const RE2& Get(const std::unique_ptr<const RE2>& pattern) {
  if (!pattern) platform::fatal("RPC pattern used before start-up");
  return *pattern;
}

}  // namespace

void CompilePatterns() {
  // Running this again destroys the earlier patterns, so references obtained before must not be
  // kept across it.
  Patterns& patterns = State();
  patterns.client_port = Compile(":[0-9]+$");
  patterns.server_integer = Compile("^-?[0-9]+$");
}

const RE2& ClientPortPattern() { return Get(State().client_port); }
const RE2& ServerIntegerPattern() { return Get(State().server_integer); }

}  // namespace consensus::rpc
