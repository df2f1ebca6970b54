#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace platform {
namespace {

// The system's text for `errnum`, independent of the locale, in lower case.
std::string Reason(int errnum) {
  const char* text = strerrordesc_np(errnum);
  if (text == nullptr) return fmt::format("errno {}", errnum);
  std::string reason(text);
  for (char& c : reason) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return reason;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Error SystemError(std::string_view op, std::string_view path, int errnum) {
  return Error(fmt::format("{} {}: {}", op, path, Reason(errnum)));
}

Result<void> MakeDir(const std::string& path, mode_t mode) {
  while (::mkdir(path.c_str(), mode) != 0) {
    if (errno != EINTR) return SystemError("mkdir", path, errno);
  }
  return Ok();
}

Result<void> WriteExclusive(const std::string& path, ByteView data) {
  int raw;
  do {
    raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return SystemError("open", path, errno);
  const Fd fd(raw);  // closed on every path; a close error is not reported

  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  while (::fsync(fd.get()) != 0) {
    if (errno != EINTR) return SystemError("sync", path, errno);
  }
  return Ok();
}

Result<void> SyncDir(const std::string& path, bool unsupported_ok) {
  int raw;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return SystemError("open", path, errno);
  const Fd fd(raw);
  while (::fsync(fd.get()) != 0) {
    if (errno == EINTR) continue;
    if (unsupported_ok && (errno == EINVAL || errno == ENOTSUP)) break;
    return SystemError("sync", path, errno);
  }
  return Ok();
}

Result<Bytes> ReadFileLimited(const std::string& path, size_t max_bytes) {
  // Non-blocking open so that a FIFO without a writer cannot hang the run; reads block as usual.
  int raw;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return SystemError("open", path, errno);
  const Fd fd(raw);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) return SystemError("open", path, errno);

  Bytes out;
  size_t chunk = 4096;
  while (out.size() < max_bytes) {
    const size_t want = std::min(chunk, max_bytes - out.size());
    const size_t have = out.size();
    out.resize(have + want);
    const ssize_t n = ::read(fd.get(), out.data() + have, want);
    if (n < 0) {
      out.resize(have);
      if (errno == EINTR) continue;
      return SystemError("read", path, errno);
    }
    out.resize(have + static_cast<size_t>(n));
    if (n == 0) break;
    chunk = std::min<size_t>(chunk * 2, 1 << 20);
  }
  return out;
}

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::string out = rooted ? "/" : "";
  // Where ".." may no longer remove an element: after the root or after leading ".." elements.
  size_t floor = out.size();
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(i, end - i);
    i = end;
    if (element == ".") continue;
    if (element == "..") {
      if (out.size() > floor) {
        // Drop the last element and the slash before it.
        size_t cut = out.size() - 1;
        while (cut > floor && out[cut] != '/') --cut;
        out.resize(cut);
      } else if (!rooted) {
        if (!out.empty()) out += '/';
        out += "..";
        floor = out.size();
      }
      continue;
    }
    if (out.size() > (rooted ? 1u : 0u)) out += '/';
    out += element;
  }
  if (out.empty()) return ".";
  return out;
}

std::string JoinPath(std::initializer_list<std::string_view> elements) {
  std::string joined;
  bool started = false;
  for (std::string_view element : elements) {
    if (!started && element.empty()) continue;
    if (started) joined += '/';
    joined += element;
    started = true;
  }
  if (!started) return "";
  return CleanPath(joined);
}

}  // namespace platform
