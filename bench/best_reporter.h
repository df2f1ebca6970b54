// bench/best_reporter.h — the console report, plus the best repetition of each benchmark for a summary.
#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class BestReporter : public benchmark::ConsoleReporter {
 public:
  // What one repetition is worth, smaller being better; a value of zero or less is left out.
  using Measure = std::function<double(const Run&)>;

  static double CpuSecondsPerIteration(const Run& run) {
    return run.cpu_accumulated_time / static_cast<double>(run.iterations);
  }
  // Wall time, or the time the benchmark reported itself with UseManualTime.
  static double RealSecondsPerIteration(const Run& run) {
    return run.real_accumulated_time / static_cast<double>(run.iterations);
  }

  explicit BestReporter(Measure measure = CpuSecondsPerIteration) : measure_(std::move(measure)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double value = measure_(run);
      if (value <= 0) continue;
      const auto& name = run.run_name;
      double& best = best_[name.args.empty() ? name.function_name : name.function_name + "/" + name.args];
      if (best == 0 || value < best) best = value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The best value of the benchmark `name` (its function name, then "/" and its arguments if it has
  // any); zero when it did not run.
  double Best(const std::string& name) const {
    auto it = best_.find(name);
    return it == best_.end() ? 0 : it->second;
  }

 private:
  Measure measure_;
  std::map<std::string, double> best_;
};

}  // namespace bench
