// platform/error.h — error values: a text, optional causes, and an optional registered identity.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The identity of a registered error: errors compare by codespace and code.
struct ErrorKind {
  std::string codespace;
  uint32_t code = 0;
  std::string description;
};

class Error {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}
  // A registered error itself: its text is the kind's description.
  explicit Error(std::shared_ptr<const ErrorKind> kind);

  // The full text, causes included ("context: cause").
  const std::string& text() const { return text_; }
  // The registered identity of this link of the chain, if any.
  const std::shared_ptr<const ErrorKind>& kind() const { return kind_; }
  // The wrapped error (one) or the joined errors (several).
  const std::vector<Error>& causes() const { return causes_; }

  // "context: cause", keeping `cause` reachable for Is.
  static Error Wrap(Error cause, std::string_view context);
  // An error of its own text that still wraps `cause` (reachable for Is), for texts that do not read
  // "context: cause".
  static Error WithCause(std::string text, Error cause);
  // The texts of `errors` joined by line feeds; each stays reachable for Is.
  static Error Join(std::vector<Error> errors);

 private:
  std::string text_;
  std::shared_ptr<const ErrorKind> kind_;
  std::vector<Error> causes_;
};

// True when `err` or any error it wraps or joins has the identity `kind`.
bool Is(const Error& err, const ErrorKind& kind);

// Unwinds the program past every frame to main, which prints the message and exits with status 2.
// Deliberately not a std::exception, so no ordinary catch handler swallows it.
struct ProgramStop {
  std::string message;
};

// Stops the program: start-up failures, construction-time misuse, broken invariants.
[[noreturn]] void fatal(std::string message);

}  // namespace platform
