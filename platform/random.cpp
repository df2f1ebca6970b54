/*
 * Serves random bytes from getrandom through a process-wide pointer. The accessor reads that
 * pointer and the scoped guard swaps it, so a replacement takes effect in later calls.
 */
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

class SystemRandom final : public RandomSource {
 public:
  Result<void> Fill(std::span<uint8_t> out) override {
    size_t done = 0;
    while (done < out.size()) {
      // May deliver fewer bytes than asked, so the next round continues at `done`; an interrupted
      // call retries without advancing.
      ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Error(std::string("getrandom: ") + std::strerror(errno));
      }
      done += static_cast<size_t>(n);
    }
    return Ok();
  }
};

RandomSource*& Current() {
  static SystemRandom system;
  static RandomSource* current = &system;
  return current;
}

}  // namespace

RandomSource& SecureRandom() { return *Current(); }

// Nested guards must be destroyed in reverse order, as each restores the pointer it found.
ScopedRandomSource::ScopedRandomSource(RandomSource& source) : previous_(Current()) { Current() = &source; }
ScopedRandomSource::~ScopedRandomSource() { Current() = previous_; }

}  // namespace platform
