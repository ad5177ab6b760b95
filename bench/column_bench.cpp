// The column engine on one variable of many objects with 20 clusters: the
// size of the screening library's `all` working objects (10,000 objects a
// variable; the library's target is 10,000 x 20 variables in 5 s on two
// threads, so about 0.5 s a column on one core at most). Argument: the
// number of objects; continuous and Likert-like values.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cluster/column_clustering.hpp"

namespace varscreen {
namespace {

enum class Data { kContinuous, kLikert };

std::vector<double> column(std::int32_t n, Data data) {
  std::mt19937_64 rng(20261216);
  std::normal_distribution<double> normal(0.0, 10.0);
  std::uniform_int_distribution<int> likert(1, 5);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x) v = data == Data::kLikert ? likert(rng) : normal(rng);
  return x;
}

void run(benchmark::State& state, Data data) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::vector<double> x = column(n, data);
  std::vector<std::int32_t> labels(x.size());
  ColumnScratch scratch;
  for (auto _ : state) {
    cluster_column(x.data(), 1, n, 20, scratch, labels.data());
    benchmark::DoNotOptimize(labels.data());
  }
}

void BM_ColumnClustering_Continuous(benchmark::State& s) {
  run(s, Data::kContinuous);
}
void BM_ColumnClustering_Likert(benchmark::State& s) {
  run(s, Data::kLikert);
}

BENCHMARK(BM_ColumnClustering_Continuous)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnClustering_Likert)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varscreen
