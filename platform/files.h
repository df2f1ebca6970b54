// platform/files.h — file operations whose errors read "op path: reason", and lexical paths.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform {

// "op path: reason" for the system error `errnum`, the reason being the lower-case system text
// ("open dir/operator.vault.json: file exists").
Error SystemError(std::string_view op, std::string_view path, int errnum);

// Every function below that takes a path refuses one holding a NUL byte, as the system would a path
// it could not even be given: "op PATH: invalid argument".

// Creates the directory `path` with permission bits `mode` (the file-creation mask applies).
Result<void> MakeDir(const std::string& path, mode_t mode);

// What Directory::Open does with a symbolic link as the last element of the path.
enum class FinalLink { kFollow, kRefuse };

// A directory held by an open descriptor: files made, renamed and flushed through it land in exactly
// the directory that was opened, whatever later happens to its path.
class Directory {
 public:
  // Opens `path` as a directory ("open PATH: reason" on failure; with kRefuse a final symbolic link,
  // trailing slashes or not, is "not a directory"). A directory that may be searched and written but
  // not read is held for path use only: files can still be made and renamed in it (see Sync).
  // `errnum`, when given, receives the system error number of a failure.
  static Result<Directory> Open(const std::string& path, FinalLink final_link = FinalLink::kFollow,
                                int* errnum = nullptr);

  // The directory that holds this one, reached through its ".."; `path` names it in errors.
  Result<Directory> Parent(std::string path) const;

  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Fails unless this process's effective user owns the directory: "open PATH: owned by another user".
  Result<void> RequireOwnedBySelf() const;

  // Creates `name` in this directory for writing with permission bits 0600 (the file-creation mask
  // applies), failing if anything exists there, a symbolic link included; writes all of `data` and
  // flushes it to stable storage. When the write or the flush fails the partial file is removed, so
  // no half-written secret stays behind. Errors name the directory's path joined with `name`; an
  // error on closing is not reported.
  Result<void> WriteNewFile(std::string_view name, ByteView data) const;

  // Flushes the directory to stable storage: the names of the files created or renamed in it live
  // there, not in the files. A directory held for path use only cannot be flushed by itself: its whole
  // file system is flushed instead through `same_file_system`, a descriptor open on it (without one
  // that is the error "sync PATH: permission denied"). When `unsupported_ok`, a file system that
  // cannot sync a directory (EINVAL, ENOTSUP) is not an error.
  Result<void> Sync(bool unsupported_ok, int same_file_system = -1) const;

 private:
  Directory(int fd, std::string path, bool readable) : fd_(fd), path_(std::move(path)), readable_(readable) {}
  static Result<Directory> OpenAt(int at, const char* name, std::string path, int extra_flags, int* errnum);

  int fd_ = -1;
  std::string path_;
  bool readable_ = false;  // false: held with O_PATH
};

// Creates `path` for writing with permission bits 0600, failing if anything exists there; writes all
// of `data` and flushes it to stable storage. When the write or the flush fails the partial file is
// removed; an error on closing is not reported.
Result<void> WriteExclusive(const std::string& path, ByteView data);

// Flushes the directory `path` to stable storage (Directory::Open, then Sync without a fallback).
Result<void> SyncDir(const std::string& path, bool unsupported_ok);

// Reads the file at `path`, stopping after `max_bytes`: a longer file gives its first `max_bytes`
// bytes, so a caller that must tell "more than N" asks for N + 1. Opening never waits for a writer
// (a FIFO without one reads as empty).
Result<Bytes> ReadFileLimited(const std::string& path, size_t max_bytes);

// ReadFileLimited for a regular file only: anything else that opens (a FIFO, whose writer may stay
// silent for ever, a device, a directory) fails with "open PATH: not a regular file" before any read.
Result<Bytes> ReadRegularFile(const std::string& path, size_t max_bytes);

// The shortest lexically equivalent path: repeated slashes collapsed, "." elements removed, each
// ".." removed with the element before it, ".." at the root dropped; "" becomes ".".
std::string CleanPath(std::string_view path);

// The non-empty elements joined by "/" and cleaned; "" when every element is empty.
std::string JoinPath(std::initializer_list<std::string_view> elements);

}  // namespace platform
