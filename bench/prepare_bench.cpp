// The whole prepare process against its floor, the bare 600000-iteration key derivation of the vault.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/best_reporter.h"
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

void PrepareProcess(benchmark::State& state) {
  Setup& setup = Shared();
  for (auto _ : state) {
    double cpu = 0;
    if (Spawn("prepare", setup.request, setup.answer, &cpu) != 0) {
      state.SkipWithError("prepare failed");
      return;
    }
    state.SetIterationTime(cpu);
  }
}

// Both in CPU time, so that other work on the machine does not count against the process.
BENCHMARK(bench::Pbkdf2Floor)->Name("Pbkdf2Floor")->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(PrepareProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The floor in CPU time; the process in the CPU time it reported for itself.
  bench::BestReporter reporter([](const bench::BestReporter::Run& run) {
    return run.run_name.function_name == "PrepareProcess" ? bench::BestReporter::RealSecondsPerIteration(run)
                                                          : bench::BestReporter::CpuSecondsPerIteration(run);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double floor = reporter.Best("Pbkdf2Floor");
  const double prepare = reporter.Best("PrepareProcess");
  if (floor <= 0 || prepare <= 0) {
    std::cout << "prepare process / pbkdf2 floor: not measured" << std::endl;
    return 1;
  }
  const double ratio = prepare / floor;
  std::cout << fmt::format("pbkdf2 floor (600000 iterations): {:.1f} ms; whole prepare process: {:.1f} ms (CPU time)\n",
                           floor * 1e3, prepare * 1e3)
            << fmt::format("prepare process / pbkdf2 floor: {:.2f}x (target <= 1.05x){}", ratio,
                           ratio <= 1.05 ? "" : "  ABOVE TARGET")
            << std::endl;
  return 0;
}
