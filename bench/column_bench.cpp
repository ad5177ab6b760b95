// The column engine on one variable of many objects with 20 clusters: the
// size of the screening library's `all` working objects (10,000 objects a
// variable; the library's target is 10,000 x 20 variables in 5 s on two
// threads, so about 0.5 s a column on one core at most). Argument: the
// number of objects; continuous and Likert-like values, and the three
// kinds of column that real tables hold: plain N(0,1), N(0,1) rounded to
// one decimal (many ties) and 1e6 + N(0,1) (values far from zero compared
// with their spread), up to 1,000,000 objects, past the 20,000 whose
// merges are the batch program's (the long-column rule, ward_long.hpp).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "cluster/engines/column_clustering.hpp"

namespace varscreen {
namespace {

enum class Data { kContinuous, kLikert, kPlain, kOneDecimal, kOffset };

// The same draws as before the three kinds were added for the first two.
std::vector<double> column(std::int32_t n, Data data) {
  std::mt19937_64 rng(20261216);
  std::normal_distribution<double> normal(0.0, 10.0);
  std::normal_distribution<double> standard(0.0, 1.0);
  std::uniform_int_distribution<int> likert(1, 5);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x) {
    switch (data) {
      case Data::kContinuous:
        v = normal(rng);
        break;
      case Data::kLikert:
        v = likert(rng);
        break;
      case Data::kPlain:
        v = standard(rng);
        break;
      case Data::kOneDecimal:
        v = std::round(standard(rng) * 10.0) / 10.0;
        break;
      case Data::kOffset:
        v = 1e6 + standard(rng);
        break;
    }
  }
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

void BM_ColumnClustering_Plain(benchmark::State& s) {
  run(s, Data::kPlain);
}
void BM_ColumnClustering_OneDecimal(benchmark::State& s) {
  run(s, Data::kOneDecimal);
}
void BM_ColumnClustering_Offset(benchmark::State& s) {
  run(s, Data::kOffset);
}

BENCHMARK(BM_ColumnClustering_Plain)->Arg(10000)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnClustering_OneDecimal)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnClustering_Offset)->Arg(10000)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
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
