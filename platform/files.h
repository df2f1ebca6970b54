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

// Creates the directory `path` with permission bits `mode` (the file-creation mask applies).
Result<void> MakeDir(const std::string& path, mode_t mode);

// Creates `path` for writing with permission bits 0600, failing if anything exists there; writes all
// of `data` and flushes it to stable storage. On a write error the partial file stays; an error on
// closing is not reported.
Result<void> WriteExclusive(const std::string& path, ByteView data);

// Flushes the directory `path` to stable storage: the names of the files created or renamed in it live
// there, not in the files. When `unsupported_ok`, a file system that cannot sync a directory (EINVAL,
// ENOTSUP) is not an error.
Result<void> SyncDir(const std::string& path, bool unsupported_ok);

// Reads the file at `path`, stopping after `max_bytes`: a longer file gives its first `max_bytes`
// bytes, so a caller that must tell "more than N" asks for N + 1. Opening never waits for a writer
// (a FIFO without one reads as empty).
Result<Bytes> ReadFileLimited(const std::string& path, size_t max_bytes);

// The shortest lexically equivalent path: repeated slashes collapsed, "." elements removed, each
// ".." removed with the element before it, ".." at the root dropped; "" becomes ".".
std::string CleanPath(std::string_view path);

// The non-empty elements joined by "/" and cleaned; "" when every element is empty.
std::string JoinPath(std::initializer_list<std::string_view> elements);

}  // namespace platform
