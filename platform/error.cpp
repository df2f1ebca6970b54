/*
 * Builds errors as trees: each combining function composes the text first, then moves the causes
 * in, and Is searches the tree depth first.
 */
#include "platform/error.h"

namespace platform {

// kind must not be null. text_ is declared before kind_, so the description is copied before the
// pointer is moved from.
Error::Error(std::shared_ptr<const ErrorKind> kind) : text_(kind->description), kind_(std::move(kind)) {}

Error Error::Wrap(Error cause, std::string_view context) {
  Error err(std::string(context) + ": " + cause.text());
  err.causes_.push_back(std::move(cause));
  return err;
}

Error Error::WithCause(std::string text, Error cause) {
  Error err(std::move(text));
  err.causes_.push_back(std::move(cause));
  return err;
}

Error Error::Join(std::vector<Error> errors) {
  std::string text;
  for (const auto& e : errors) {
    if (!text.empty()) text += '\n';
    text += e.text();
  }
  Error err(std::move(text));
  err.causes_ = std::move(errors);
  return err;
}

bool Is(const Error& err, const ErrorKind& kind) {
  // Compares codespace and code, not pointers, so separately allocated kinds match.
  if (err.kind() && err.kind()->codespace == kind.codespace && err.kind()->code == kind.code) return true;
  for (const auto& cause : err.causes()) {
    if (Is(cause, kind)) return true;
  }
  return false;
}

void fatal(std::string message) { throw ProgramStop{std::move(message)}; }

}  // namespace platform
