// Event queries: Matches over a flattened map of 32 keys with 2 values each, against a hand-written loop
// over the same map that makes the same comparisons (text equality; MPFR parse and compare).
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include <fmt/format.h>
#include <mpfr.h>

#include "bench/best_reporter.h"
#include "consensus/libs/pubsub/query/query.h"
#include "operator/startup.h"

namespace {

namespace query = consensus::libs::pubsub::query;
using consensus::libs::pubsub::Events;

// Compares compiled event queries with hand-written loops over one shared event map, once for text
// equality and once for two numeric conditions. Each benchmark checks inside its loop that a match
// was found, so a wrong answer is reported as an error instead of a good time. Main pairs the
// results by benchmark name and returns 1 when a pair is unmeasured or its query takes more than
// three times as long as its loop.
constexpr const char* kEventQuery = "tm.event='Tx'";
constexpr const char* kNumberQuery = "tx.height > 5 AND tx.amount >= 10.5";

// 32 keys of 2 values; the ones the queries ask for hold one value that fails before the one that passes.
const Events& Flattened() {
  // Built on the first call and shared afterwards, so the queries and the loops walk the same map
  // and its construction stays outside their timed loops.
  static const Events events = [] {
    Events e{{"tm.event", {"NewBlock", "Tx"}}, {"tx.height", {"3", "7"}}, {"tx.amount", {"2.25", "12.5stake"}}};
    // The loop stops on the map's size, not on i. The three keys above leave 29 to add, so i runs
    // from 0 to 28, and the number in each name keeps the keys distinct: tx.attr0, transfer.attr1,
    // message.attr2 and so on.
    for (int i = 0; e.size() < 32; ++i) {
      e[fmt::format("{}.attr{}", i % 3 == 0 ? "tx" : i % 3 == 1 ? "transfer" : "message", i)] = {
          fmt::format("value{}", i), fmt::format("{}", i * 37)};
    }
    return e;
  }();
  return events;
}

void Matches(benchmark::State& state, const char* text) {
  // Compiled before the loop, so the time covers matching and not the parsing of the query text.
  const query::Query q = query::MustCompile(text);
  const Events& events = Flattened();
  for (auto _ : state) {
    auto matched = q.Matches(events);
    // Two failures are caught here: an evaluation that returned an error, and one that succeeded
    // with the answer false.
    if (!matched || !*matched) {
      state.SkipWithError("the query did not match");
      return;
    }
    benchmark::DoNotOptimize(matched);
  }
}

void HandEvent(benchmark::State& state) {
  const Events& events = Flattened();
  for (auto _ : state) {
    bool found = false;
    for (const auto& [key, values] : events) {
      if (key != "tm.event") continue;
      for (const auto& value : values) {
        if (value == "Tx") {
          found = true;
          break;
        }
      }
      if (found) break;
    }
    if (!found) {
      state.SkipWithError("the loop did not match");
      return;
    }
    benchmark::DoNotOptimize(found);
  }
}

// The value parsed at `precision` and compared with `bound`: true when `accept` holds of the order.
template <typename Accept>
bool ParseAndCompare(const std::string& value, mpfr_prec_t precision, mpfr_srcptr bound, Accept accept) {
  mpfr_t number;
  mpfr_init2(number, precision);
  char* end = nullptr;
  // Parsing stops at the first character that cannot belong to the number, so "12.5stake" yields
  // 12.5 with end at "stake". If nothing was parsed, end stays at the start of the text and the
  // value is rejected below.
  mpfr_strtofr(number, value.c_str(), &end, 10, MPFR_RNDN);
  const bool ok = end != value.c_str() && accept(mpfr_cmp(number, bound));
  mpfr_clear(number);
  return ok;
}

void HandNumbers(benchmark::State& state) {
  const Events& events = Flattened();
  mpfr_t five, ten_and_a_half;
  // The bounds are prepared once, outside the timing. Each has the precision its values are parsed
  // at, 64 bits for the height and 125 for the amount, and both 5 and 10.5 are exact in binary.
  mpfr_init2(five, 64);
  mpfr_set_str(five, "5", 10, MPFR_RNDN);
  mpfr_init2(ten_and_a_half, 125);
  mpfr_set_str(ten_and_a_half, "10.5", 10, MPFR_RNDN);
  for (auto _ : state) {
    bool height = false, amount = false;
    for (const auto& [key, values] : events) {
      if (key == "tx.height") {
        for (const auto& value : values) {
          // The assignment keeps the last result for the check after the loop. "3" fails against
          // 5, then "7" passes and ends the search.
          if ((height = ParseAndCompare(value, 64, five, [](int order) { return order > 0; }))) break;
        }
      } else if (key == "tx.amount") {
        for (const auto& value : values) {
          if ((amount = ParseAndCompare(value, 125, ten_and_a_half, [](int order) { return order >= 0; }))) break;
        }
      }
      if (height && amount) break;
    }
    if (!height || !amount) {
      state.SkipWithError("the loop did not match");
      return;
    }
    benchmark::DoNotOptimize(height);
  }
  mpfr_clear(five);
  mpfr_clear(ten_and_a_half);
}

// The capture name becomes part of the benchmark's name, giving Matches/Event, which main uses for
// its lookup.
BENCHMARK_CAPTURE(Matches, Event, kEventQuery)->Repetitions(5);
BENCHMARK(HandEvent)->Repetitions(5);
BENCHMARK_CAPTURE(Matches, Numbers, kNumberQuery)->Repetitions(5);
BENCHMARK(HandNumbers)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  vyrop::startup();
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  struct Pair {
    const char* query;
    const char* matches;
    const char* hand;
  };
  bool within = true;
  for (const Pair& p : {Pair{kEventQuery, "Matches/Event", "HandEvent"},
                        Pair{kNumberQuery, "Matches/Numbers", "HandNumbers"}}) {
    const double matches = reporter.Best(p.matches);
    const double hand = reporter.Best(p.hand);
    if (matches <= 0 || hand <= 0) {
      std::cout << fmt::format("{}: not measured\n", p.query);
      within = false;
      continue;
    }
    const double ratio = matches / hand;
    // One pair over the limit keeps the result false for good. For example, 300 ns against 120 ns
    // is 2.5x and passes, while 400 ns is 3.33x and fails.
    within = within && ratio <= 3;
    std::cout << fmt::format("{}: Matches {:.0f} ns, hand-written loop {:.0f} ns, {:.2f}x (at most 3x){}\n", p.query,
                             matches * 1e9, hand * 1e9, ratio, ratio <= 3 ? "" : "  OVER");
  }
  std::cout.flush();
  return within ? 0 : 1;
}
