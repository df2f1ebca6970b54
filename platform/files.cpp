/*
 * Wraps the system calls for files and directories so that failures come back as Result errors
 * instead of errno. Functions that take a path first turn away a NUL byte with HasNul, then open
 * through OpenRetrying; WriteNew does the work for both WriteExclusive and
 * Directory::WriteNewFile, and ReadLimited for the two readers. Directory::OpenAt is where Open
 * and Parent get their descriptor, and the readable_ flag it records later decides how Sync
 * flushes. errno is read straight after a failing call, since a later call may change it.
 * CleanPath and JoinPath work on text alone and never look at the file system.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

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

// Owns one descriptor for a scope. Copying is deleted because two owners would close the same
// number twice, and the second close could hit a descriptor opened in between.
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

// The system cannot be given a path with a NUL byte: it would name a shorter path.
bool HasNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

int OpenRetrying(int at, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(at, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Creates `name` relative to `at` exclusively, writes and flushes `data`; `shown` names it in errors.
// A failed write or flush removes the file again.
Result<void> WriteNew(int at, const std::string& name, const std::string& shown, ByteView data) {
  // O_EXCL makes the open fail with EEXIST when the name is taken, so the removal below is reached
  // only after this call has created the file itself.
  const int raw = OpenRetrying(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (raw < 0) return SystemError("open", shown, errno);
  const Fd fd(raw);  // closed on every path; a close error is not reported
  // The Error is built before this runs, so unlinkat cannot overwrite the errno it was made from.
  const auto remove_with = [&](Error error) {
    ::unlinkat(at, name.c_str(), 0);
    return error;
  };

  // A write may take fewer bytes than asked. With 10000 bytes and a file size limit of 4096, the
  // first write returns 4096 and done becomes 4096; the second fails and the file is removed.
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return remove_with(SystemError("write", shown, errno));
    }
    // No progress and no errno: going round again could loop for ever.
    if (n == 0) return remove_with(Error(fmt::format("write {}: short write", shown)));
    done += static_cast<size_t>(n);
  }
  while (::fsync(fd.get()) != 0) {
    if (errno != EINTR) return remove_with(SystemError("sync", shown, errno));
  }
  return Ok();
}

Result<Bytes> ReadLimited(const std::string& path, size_t max_bytes, bool regular_only) {
  if (HasNul(path)) return SystemError("open", path, EINVAL);
  // Non-blocking open so that a FIFO without a writer cannot hang the run; reads block as usual.
  const int raw = OpenRetrying(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (raw < 0) return SystemError("open", path, errno);
  const Fd fd(raw);
  if (regular_only) {
    // Asks the open descriptor rather than the path, so the type checked is that of the very
    // object read below.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return SystemError("stat", path, errno);
    if (!S_ISREG(st.st_mode)) return Error(fmt::format("open {}: not a regular file", path));
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) return SystemError("open", path, errno);

  Bytes out;
  // Chunks double from 4096 up to 1 MiB and are cut to what is left: with max_bytes 20001 and full
  // reads, a long file is asked for 4096, 8192 and then 7713 bytes. A limit of 0 reads nothing.
  size_t chunk = 4096;
  while (out.size() < max_bytes) {
    const size_t want = std::min(chunk, max_bytes - out.size());
    const size_t have = out.size();
    out.resize(have + want);
    const ssize_t n = ::read(fd.get(), out.data() + have, want);
    if (n < 0) {
      // Takes back the growth, or the retry would append after zero bytes that were never read.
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

}  // namespace

Error SystemError(std::string_view op, std::string_view path, int errnum) {
  return Error(fmt::format("{} {}: {}", op, path, Reason(errnum)));
}

Result<void> MakeDir(const std::string& path, mode_t mode) {
  if (HasNul(path)) return SystemError("mkdir", path, EINVAL);
  while (::mkdir(path.c_str(), mode) != 0) {
    if (errno != EINTR) return SystemError("mkdir", path, errno);
  }
  return Ok();
}

Result<Directory> Directory::Open(const std::string& path, FinalLink final_link, int* errnum) {
  if (HasNul(path)) {
    if (errnum) *errnum = EINVAL;
    return SystemError("open", path, EINVAL);
  }
  if (final_link == FinalLink::kFollow) return OpenAt(AT_FDCWD, path.c_str(), path, 0, errnum);
  // A trailing slash would make the system follow a final link after all.
  std::string_view last = path;
  while (last.size() > 1 && last.back() == '/') last.remove_suffix(1);
  // "link//" is opened as "link", while errors keep the caller's spelling. The loop leaves one
  // character, so "/" stays the root.
  return OpenAt(AT_FDCWD, std::string(last).c_str(), path, O_NOFOLLOW, errnum);
}

Result<Directory> Directory::Parent(std::string path) const {
  return OpenAt(fd_, "..", std::move(path), 0, nullptr);
}

Result<Directory> Directory::OpenAt(int at, const char* name, std::string path, int extra_flags, int* errnum) {
  const int flags = O_DIRECTORY | O_CLOEXEC | extra_flags;
  int fd = OpenRetrying(at, name, O_RDONLY | flags);
  bool readable = true;
  // Only a permission failure earns the second try; O_PATH needs no read permission on the
  // directory itself.
  if (fd < 0 && errno == EACCES) {
    // Search and write permission are enough to make and rename files in it.
    fd = OpenRetrying(at, name, O_PATH | flags);
    readable = false;
  }
  if (fd < 0) {
    const int err = errno;
    if (errnum) *errnum = err;
    return SystemError("open", path, err);
  }
  return Directory(fd, std::move(path), readable);
}

Directory::Directory(Directory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), readable_(other.readable_) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    readable_ = other.readable_;
  }
  return *this;
}

Directory::~Directory() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> Directory::RequireOwnedBySelf() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return SystemError("stat", path_, errno);
  if (st.st_uid != ::geteuid()) return Error(fmt::format("open {}: owned by another user", path_));
  return Ok();
}

Result<void> Directory::WriteNewFile(std::string_view name, ByteView data) const {
  const std::string shown = JoinPath({path_, name});
  if (HasNul(name)) return SystemError("open", shown, EINVAL);
  return WriteNew(fd_, std::string(name), shown, data);
}

Result<void> Directory::Sync(bool unsupported_ok, int same_file_system) const {
  // fsync needs a descriptor open for reading or writing, and a directory opens only for reading.
  if (!readable_ && same_file_system < 0) return SystemError("sync", path_, EACCES);
  while ((readable_ ? ::fsync(fd_) : ::syncfs(same_file_system)) != 0) {
    if (errno == EINTR) continue;
    if (unsupported_ok && (errno == EINVAL || errno == ENOTSUP)) break;
    return SystemError("sync", path_, errno);
  }
  return Ok();
}

Result<void> WriteExclusive(const std::string& path, ByteView data) {
  if (HasNul(path)) return SystemError("open", path, EINVAL);
  return WriteNew(AT_FDCWD, path, path, data);
}

Result<void> SyncDir(const std::string& path, bool unsupported_ok) {
  auto dir = Directory::Open(path);
  if (!dir) return dir.error();
  return dir->Sync(unsupported_ok);
}

Result<Bytes> ReadFileLimited(const std::string& path, size_t max_bytes) {
  return ReadLimited(path, max_bytes, /*regular_only=*/false);
}

Result<Bytes> ReadRegularFile(const std::string& path, size_t max_bytes) {
  return ReadLimited(path, max_bytes, /*regular_only=*/true);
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
        // For "a/b/../../.." out goes "a/b", "a", "", and the third ".." then finds nothing above
        // floor and is kept. In "/a/.." the cut stops at floor 1, which keeps the root slash.
        out.resize(cut);
      } else if (!rooted) {
        if (!out.empty()) out += '/';
        out += "..";
        floor = out.size();
      }
      continue;
    }
    // While out is just "/" the separator is already there; adding one would give "//a".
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
    // Leading empty elements are skipped so that {"", "a"} does not become "/a". A later one only
    // doubles a slash, as in "a//b", which CleanPath collapses.
    if (!started && element.empty()) continue;
    if (started) joined += '/';
    joined += element;
    started = true;
  }
  if (!started) return "";
  return CleanPath(joined);
}

}  // namespace platform
