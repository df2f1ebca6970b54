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

// The last element of `path`: what the rename replaces inside the directory.
std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int OpenRetrying(int at, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(at, name, flags, mode);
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
  constexpr std::string_view kPrefix = "write-file-atomic-";
  const std::string dir_path = DirOf(path);
  // The temporary file, the rename and the flush all go through one descriptor of the directory, so
  // they concern the same directory even if its path changes meanwhile. A directory that cannot be
  // opened reports the creation error of the first temporary name, as creating the file would.
  std::string name = std::string(kPrefix) + names.Next();
  int open_error = 0;
  auto dir = platform::Directory::Open(dir_path, platform::FinalLink::kFollow, &open_error);
  if (!dir) return platform::SystemError("open", platform::JoinPath({dir_path, name}), open_error);
  const auto shown = [&] { return platform::JoinPath({dir_path, name}); };

  int fd = -1;
  int clashes = 0;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (attempt > 0) name = std::string(kPrefix) + names.Next();
    fd = OpenRetrying(dir->fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_SYNC | O_CLOEXEC, perm);
    if (fd >= 0) break;
    if (errno != EEXIST) return platform::SystemError("open", shown(), errno);
    if (++clashes > kMaxClashesBeforeReseed) names.Reseed();
  }
  if (fd < 0) return platform::Error(fmt::format("could not create atomic write file after {} attempts", kMaxAttempts));

  auto written = WriteAll(fd, shown(), data);
  if (!written) {
    ::close(fd);
    ::unlinkat(dir->fd(), name.c_str(), 0);
    return written.error();
  }
  if (::renameat(dir->fd(), name.c_str(), dir->fd(), BaseOf(path).c_str()) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlinkat(dir->fd(), name.c_str(), 0);
    return platform::SystemError("rename", shown() + " " + path, err);
  }
  // The rename is durable once the directory is; file systems that cannot sync a directory are let
  // be. The temporary file stays open until then: a directory that may be written but not read is
  // flushed through it.
  auto synced = dir->Sync(/*unsupported_ok=*/true, fd);
  ::close(fd);  // a close error is not reported
  return synced;
}

}  // namespace consensus::libs::tempfile
