#include "consensus/libs/tempfile/tempfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <fmt/format.h>

#include "platform/files.h"

namespace consensus::libs::tempfile {
namespace {

constexpr int kMaxAttempts = 1000;
constexpr int kMaxClashesBeforeReseed = 5;
constexpr uint64_t kMultiplier = 6364136223846793005u;
constexpr uint64_t kIncrement = 1442695040888963407u;

// The directory part of `path`, cleaned; "." when it has none.
std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return platform::CleanPath(std::string_view(path).substr(0, slash + 1));
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

platform::Result<void> WriteAll(int fd, const std::string& name, platform::ByteView data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return platform::SystemError("write", name, errno);
    }
    if (n == 0) return platform::Error("short write");
    done += static_cast<size_t>(n);
  }
  return platform::Ok();
}


}  // namespace

uint64_t SuffixGenerator::ClockSeed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const uint64_t nanos = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  return nanos + (static_cast<uint64_t>(::getpid()) << 20);
}

std::string SuffixGenerator::Next() {
  uint64_t state;
  {
    std::lock_guard lock(mutex_);
    if (state_ == 0) state_ = seed_();
    state_ = state_ * kMultiplier + kIncrement;
    state = state_;
  }
  std::string suffix = fmt::format("{}", static_cast<int64_t>(state));
  if (suffix.front() == '-') suffix.front() = '0';
  return suffix;
}

void SuffixGenerator::Reseed() {
  std::lock_guard lock(mutex_);
  state_ = seed_();
}

SuffixGenerator& ProcessSuffixes() {
  static SuffixGenerator generator;
  return generator;
}

platform::Result<void> WriteFileAtomic(const std::string& path, platform::ByteView data, mode_t perm) {
  return WriteFileAtomic(path, data, perm, ProcessSuffixes());
}

platform::Result<void> WriteFileAtomic(const std::string& path, platform::ByteView data, mode_t perm,
                                       SuffixGenerator& names) {
  const std::string dir = DirOf(path);
  std::string name;
  int fd = -1;
  int clashes = 0;
  for (int attempt = 0; attempt < kMaxAttempts && fd < 0; ++attempt) {
    name = platform::JoinPath({dir, "write-file-atomic-" + names.Next()});
    fd = OpenRetrying(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_SYNC | O_CLOEXEC, perm);
    if (fd >= 0) break;
    if (errno != EEXIST) return platform::SystemError("open", name, errno);
    if (++clashes > kMaxClashesBeforeReseed) names.Reseed();
  }
  if (fd < 0) return platform::Error(fmt::format("could not create atomic write file after {} attempts", kMaxAttempts));

  auto written = WriteAll(fd, name, data);
  ::close(fd);  // a close error is not reported
  if (!written) {
    ::unlink(name.c_str());
    return written.error();
  }
  if (::rename(name.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(name.c_str());
    return platform::SystemError("rename", name + " " + path, err);
  }
  // The rename is durable once the directory is; file systems that cannot sync a directory are let be.
  return platform::SyncDir(dir, /*unsupported_ok=*/true);
}

}  // namespace consensus::libs::tempfile
