// Many data sets at once, as varscreen-explain screens them: 1,000
// generated data sets of 500 objects x 20 variables, 20 clusters, through
// the ordered pool with one scratch per thread, on 1 thread and on every
// core. Each data set is kept in a compact block and copied into its
// worker's input table before it is screened (as a read would fill it).
//
// Then what varscreen-explain does with one such data set besides the
// screening: reading it as a CSV file (a header, 17 significant digits a
// value, as numpy writes it), the margin check and the JSON line.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "explain/app/ordered_pool.hpp"
#include "explain/input/input_stream.hpp"
#include "explain/input/table_data_set.hpp"
#include "explain/report/explanation.hpp"
#include "explain/report/json_report.hpp"
#include "run/scale_facts.hpp"
#include "run/screening.hpp"

namespace {

using namespace varscreen;

constexpr std::size_t kDataSets = 1000;
constexpr int kObjects = 500;
constexpr int kClusters = 20;

// Object by object, kMaxVariables values each; three planted groups in the
// first ten variables, noise in the others.
std::vector<std::vector<double>> generate_data_sets() {
  std::vector<std::vector<double>> sets(kDataSets);
  std::mt19937_64 rng(20240613);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (auto& values : sets) {
    values.reserve(static_cast<std::size_t>(kObjects) * kMaxVariables);
    for (int i = 0; i < kObjects; ++i) {
      for (int j = 0; j < kMaxVariables; ++j)
        values.push_back(j < 10 ? 4.0 * (i % 3) + normal(rng) : 10.0 * normal(rng));
    }
  }
  return sets;
}

const std::vector<std::vector<double>>& data_sets() {
  static const auto sets = generate_data_sets();
  return sets;
}

void BM_ScreenThousandDataSets(benchmark::State& state) {
  const unsigned jobs = static_cast<unsigned>(state.range(0));
  const auto& sets = data_sets();
  const Header header{kObjects, kMaxVariables, kClusters};
  std::vector<std::unique_ptr<ScreeningScratch>> scratch;
  std::vector<std::unique_ptr<InputMatrix>> input;
  std::vector<std::unique_ptr<Screening>> result;
  for (unsigned w = 0; w < jobs; ++w) {
    scratch.push_back(std::make_unique<ScreeningScratch>());
    input.push_back(std::make_unique<InputMatrix>());
    result.push_back(std::make_unique<Screening>());
  }
  std::uint64_t checksum = 0;
  for (auto _ : state) {
    checksum = 0;
    explain::run_in_order<std::uint64_t>(
        kDataSets, jobs, std::size_t{4} * jobs,
        [&](std::size_t item, unsigned worker) {
          const std::vector<double>& values = sets[item];
          InputMatrix& table = *input[worker];
          std::copy(values.begin(), values.end(), table.row(1));
          screen(header, table, *scratch[worker], *result[worker]);
          // The ranking and the first total's bits: the same on any thread.
          std::uint64_t digest = std::bit_cast<std::uint64_t>(result[worker]->ranking.topri(1));
          for (int rank = 1; rank <= kMaxVariables; ++rank)
            digest = digest * 31 + static_cast<std::uint64_t>(result[worker]->ranking.order(rank));
          return digest;
        },
        [&](std::size_t item, std::uint64_t digest) { checksum ^= digest * (item + 1); });
    benchmark::DoNotOptimize(checksum);
  }
  state.counters["data_sets"] = static_cast<double>(kDataSets);
  state.counters["checksum_low_bits"] = static_cast<double>(checksum & 0xFFFFFF);
}

BENCHMARK(BM_ScreenThousandDataSets)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1U, std::thread::hardware_concurrency())))
    ->ArgName("threads")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The first generated data set as a CSV file: a header of names, then one
// object a line, each value with 17 significant digits.
const std::string& csv_text() {
  static const std::string text = [] {
    std::string csv;
    for (int j = 0; j < kMaxVariables; ++j) csv += (j > 0 ? ",v" : "v") + std::to_string(j + 1);
    csv += '\n';
    const std::vector<double>& values = data_sets().front();
    char digits[32];
    for (int i = 0; i < kObjects; ++i) {
      for (int j = 0; j < kMaxVariables; ++j) {
        const double value =
            values[static_cast<std::size_t>(i) * kMaxVariables + static_cast<std::size_t>(j)];
        (void)std::snprintf(digits, sizeof digits, "%.17g", value);
        if (j > 0) csv += ',';
        csv += digits;
      }
      csv += '\n';
    }
    return csv;
  }();
  return text;
}

explain::DataSet read_csv() {
  const auto input = explain::memory_input(csv_text());
  std::vector<std::string> notices;
  return explain::read_table_data_set(*input, "bench.csv", explain::TableLayout{}, kClusters,
                                      explain::kDefaultMaxNumbers, notices);
}

const explain::Explanation& screened_csv() {
  static const explain::Explanation explanation = [] {
    Screener screener;
    return explain::explain(read_csv(), screener, explain::ExplainOptions{});
  }();
  return explanation;
}

void BM_ExplainReadCsv(benchmark::State& state) {
  for (auto _ : state) {
    explain::DataSet data = read_csv();
    benchmark::DoNotOptimize(data.values.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(csv_text().size()));
}
BENCHMARK(BM_ExplainReadCsv)->Unit(benchmark::kMicrosecond);

// The library's margin and scale check over every variable, as a
// screening runs it after each clustering.
void BM_ExplainMarginCheck(benchmark::State& state) {
  const explain::Explanation& e = screened_csv();
  const std::size_t n = e.working();
  for (auto _ : state) {
    std::vector<ScaleFacts> facts;
    for (std::size_t k = 0; k < e.variables(); ++k) {
      facts.push_back(
          scale_facts(e.working_values.data() + k * n, e.result.labels.data() + k * n, n, e.clusters));
    }
    auto warnings = scale_warnings(facts, e.result.variables, e.result.working_rows);
    benchmark::DoNotOptimize(warnings.data());
  }
}
BENCHMARK(BM_ExplainMarginCheck)->Unit(benchmark::kMicrosecond);

void BM_ExplainJsonLine(benchmark::State& state) {
  const explain::Explanation& explanation = screened_csv();
  for (auto _ : state) {
    std::string line = explain::json_line(explanation);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_ExplainJsonLine)->Unit(benchmark::kMicrosecond);

}  // namespace
