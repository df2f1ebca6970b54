#include "operator/run.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Allocations left before one fails; below zero, none fails. Only the command under test runs
// while it is set.
thread_local long allocations_until_failure = -1;
thread_local long allocations_counted = 0;
}  // namespace

namespace {
void* Allocate(size_t size) noexcept {
  ++allocations_counted;
  if (allocations_until_failure == 0) {
    allocations_until_failure = -1;
    return nullptr;
  }
  if (allocations_until_failure > 0) --allocations_until_failure;
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// Not inlined: the compiler would otherwise see free() meet a pointer from operator new and warn.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vyrop {
namespace {

struct Ran {
  int status;
  std::string out;
  std::string err;
  long allocations;
};

std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

// Main on pipes, with the allocation numbered `fail_at` (from 0) failing; -1: none fails.
Ran RunMain(std::vector<std::string_view> args, const std::string& request, long fail_at) {
  int in[2], out[2], err[2];
  EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  EXPECT_EQ(::write(in[1], request.data(), request.size()), static_cast<ssize_t>(request.size()));
  ::close(in[1]);
  allocations_counted = 0;
  allocations_until_failure = fail_at;
  const int status = Main(args, in[0], out[1], err[1]);
  allocations_until_failure = -1;
  const long counted = allocations_counted;
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  return {status, Drain(out[0]), Drain(err[0]), counted};
}

TEST(Main, RunningOutOfMemoryEndsWithOneLineAndStatusOne) {
  // Every allocation of a short run in turn: each failure ends the same way.
  const Ran whole = RunMain({"bogus"}, R"({"dir":"d","passphrase":"p"})", -1);
  ASSERT_EQ(whole.err, "unknown command\n");
  ASSERT_GT(whole.allocations, 0);
  for (long i = 0; i < whole.allocations; ++i) {
    SCOPED_TRACE(i);
    const Ran ran = RunMain({"bogus"}, R"({"dir":"d","passphrase":"p"})", i);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "out of memory\n");
  }
}

TEST(Main, RunningOutOfMemoryInInitToo) {
  // Halfway through a whole init: the keys are being made or written.
  const tests::support::TempDir dir;
  const std::filesystem::path parent = dir.path();
  const auto request = [&](const char* name) {
    return R"({"dir":")" + (parent / name).string() + R"(","passphrase":"correct horse battery staple"})";
  };
  const Ran whole = RunMain({"init"}, request("whole"), -1);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const Ran ran = RunMain({"init"}, request("half"), whole.allocations / 2);
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "out of memory\n");
}

}  // namespace
}  // namespace vyrop
