// consensus/libs/tempfile/tempfile.h — replacing a file so that readers see the old file or the new one.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::libs::tempfile {

// The numeric suffixes of temporary names: a linear congruential sequence seeded from the clock and the
// process identifier, shared by the whole process (guarded by a lock).
class SuffixGenerator {
 public:
  using SeedFn = uint64_t (*)();
  // The clock in nanoseconds since the Unix epoch plus the process identifier times 2^20.
  static uint64_t ClockSeed();

  explicit SuffixGenerator(SeedFn seed = &ClockSeed) : seed_(seed) {}

  // Advances the state (seeding it first while it is 0) and gives its decimal text read as a signed
  // 64-bit integer, a leading minus sign replaced by 0.
  std::string Next();
  void Reseed();

 private:
  std::mutex mutex_;
  uint64_t state_ = 0;
  SeedFn seed_;
};

// The generator WriteFileAtomic uses.
SuffixGenerator& ProcessSuffixes();

// Writes `data` to a new file "write-file-atomic-<suffix>" in the directory of `path`, created
// exclusively with permission bits `perm` (the file-creation mask applies) and written synchronously,
// then renames it over `path` and flushes the directory so that the rename survives a crash; the three
// go through one opened descriptor of the directory. Nothing is left behind on failure. After 1000 names that all exist: "could not create atomic write file
// after 1000 attempts"; from the sixth clash on, the generator is reseeded before each further attempt.
platform::Result<void> WriteFileAtomic(const std::string& path, platform::ByteView data, mode_t perm);
platform::Result<void> WriteFileAtomic(const std::string& path, platform::ByteView data, mode_t perm,
                                       SuffixGenerator& names);

}  // namespace consensus::libs::tempfile
