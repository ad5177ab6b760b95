// Many data sets at once, as varscreen-explain screens them: 1,000
// generated data sets of 500 objects x 20 variables, 20 clusters, through
// the ordered pool with one scratch per thread, on 1 thread and on every
// core. Each data set is kept in a compact block and copied into its
// worker's input table before it is screened (as a read would fill it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "explain/app/ordered_pool.hpp"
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

}  // namespace
