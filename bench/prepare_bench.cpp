// The whole prepare process against its floor, the bare 600000-iteration key derivation of the vault.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/pbkdf2_floor.h"
#include "operator/vault.h"

extern char** environ;

namespace {

// Runs the tool with `command`, standard input from `input`, standard output to `output`; the exit
// status. `cpu_seconds`, when given, receives the CPU time the process used (user and system).
int Spawn(const std::string& command, const std::string& input, const std::string& output,
          double* cpu_seconds = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = VYROP_BINARY;
  std::string word = command;
  char* argv[] = {program.data(), word.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  rusage usage{};
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) wait4(pid, &status, 0, &usage);
  if (cpu_seconds) {
    *cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An operator directory made by init, and a delegate request for it.
struct Setup {
  std::filesystem::path root;
  std::string request;
  std::string answer;

  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vyrop-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    const std::string dir = (root / "operator").string();
    Write(root / "init.json", fmt::format(R"({{"dir":"{}","passphrase":"{}"}})", dir, bench::kPassphrase));
    request = (root / "prepare.json").string();
    answer = (root / "answer.json").string();
    Write(request, fmt::format(R"({{"dir":"{}","passphrase":"{}","action":"delegate","amount_uvyr":1000000,)"
                               R"("account_number":1,"sequence":2,"timeout_height":3}})",
                               dir, bench::kPassphrase));
    if (Spawn("init", (root / "init.json").string(), answer) != 0) std::cerr << "init failed\n";
  }
  ~Setup() { std::filesystem::remove_all(root); }

  static void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// One floor derivation in this process and one prepare process, in turns, so that both meet the same load
// of a shared machine; each pair's ratio is kept. Both in CPU time: the floor's as this thread used it, the
// process's as the kernel reported it for the child (from its start to its exit, start-up included).
struct Pair {
  double floor;
  double prepare;
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double FloorOnce() {
  const double start = ThreadCpuSeconds();
  bench::DeriveFloorKey();
  return ThreadCpuSeconds() - start;
}

// Keeps this process, and so every process it starts, on the processor it runs on now: a new process is
// otherwise often placed on another one, whose sibling thread may be busy where this one's is not.
void StayOnThisProcessor() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

void PrepareAgainstFloor(benchmark::State& state) {
  StayOnThisProcessor();
  Setup& setup = Shared();
  // Once unmeasured: the first run reads the program and the vault into the page cache.
  FloorOnce();
  if (Spawn("prepare", setup.request, setup.answer) != 0) {
    state.SkipWithError("prepare failed");
    return;
  }
  bool floor_first = true;
  for (auto _ : state) {
    Pair pair{};
    double cpu = 0;
    if (floor_first) pair.floor = FloorOnce();
    const int status = Spawn("prepare", setup.request, setup.answer, &cpu);
    if (!floor_first) pair.floor = FloorOnce();
    if (status != 0) {
      state.SkipWithError("prepare failed");
      return;
    }
    pair.prepare = cpu;
    floor_first = !floor_first;
    Pairs().push_back(pair);
    state.SetIterationTime(pair.floor + pair.prepare);
  }
}

BENCHMARK(PrepareAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(41)->UseManualTime();

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const std::vector<Pair>& pairs = Pairs();
  if (pairs.empty()) {
    std::cout << "prepare process / pbkdf2 floor: not measured" << std::endl;
    return 1;
  }
  std::vector<double> floors, prepares, ratios;
  for (const Pair& pair : pairs) {
    floors.push_back(pair.floor);
    prepares.push_back(pair.prepare);
    ratios.push_back(pair.prepare / pair.floor);
  }
  // The median of the pairs' ratios is the figure: a load that comes and goes moves both halves of a pair.
  const double ratio = Median(ratios);
  std::cout << fmt::format("pbkdf2 floor (600000 iterations): median {:.1f} ms, least {:.1f} ms; "
                           "whole prepare process: median {:.1f} ms, least {:.1f} ms (CPU time, {} pairs)\n",
                           Median(floors) * 1e3, Least(floors) * 1e3, Median(prepares) * 1e3, Least(prepares) * 1e3,
                           pairs.size())
            << fmt::format("least prepare / least floor: {:.3f}x\n", Least(prepares) / Least(floors))
            << fmt::format("prepare process / pbkdf2 floor (median of pairs): {:.3f}x (target <= 1.05x){}", ratio,
                           ratio <= 1.05 ? "" : "  ABOVE TARGET")
            << std::endl;
  return 0;
}
