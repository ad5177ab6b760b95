// The relocation on one column alone, from the batch program's Ward
// centroids, with each way of finding the nearest centroid (argument:
// 0 straight, 1 and 2 the generic vectors of 2 and 4 lanes, 3 and 4 the
// x86 vectors of 4 and 8 lanes, where the processor runs them): 500
// objects and 20 clusters, continuous values (few ties) and Likert values
// 1..5 with 5 clusters (heavy ties), as in the whole runs of run_bench.cpp.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "cluster/engines/kmeans_internal.hpp"
#include "cluster/engines/ward.hpp"
#include "cluster/one_column/column_kmeans.hpp"

namespace varscreen {
namespace {

enum class Data { kContinuous, kLikert };

struct Start {
  std::vector<double> x;
  std::vector<double> cent;
};

// One live column (the others zeros, as the driver masks them) and the
// centroids ward() leaves for it.
Start ward_start(Data data, std::int32_t ncl) {
  std::mt19937_64 rng(1215);
  std::normal_distribution<double> normal(0.0, 10.0);
  std::uniform_int_distribution<int> likert(1, 5);
  auto ws = std::make_unique<Workspace>();
  ws->nsub = kMaxWorkingObjects;
  ws->nvar = kMaxVariables;
  ws->ncl = ncl;
  const int live = 1;
  Start start;
  for (int i = 1; i <= ws->nsub; ++i) {
    const double v = data == Data::kLikert ? likert(rng) : normal(rng);
    for (int k = 1; k <= ws->nvar; ++k) ws->cdata(i, k) = k == live ? v : 0.0;
    start.x.push_back(v);
  }
  const auto scratch = std::make_unique<WardScratch>();
  ward(*ws, *scratch);
  for (int j = 1; j <= ncl; ++j) start.cent.push_back(ws->cent(j, live));
  return start;
}

void run(benchmark::State& state, Data data, std::int32_t ncl) {
  const auto search = static_cast<CentroidSearch>(state.range(0));
  if (!runs(search)) {
    state.SkipWithError("this processor does not run that way of search");
    return;
  }
  const Start start = ward_start(data, ncl);
  const auto n = static_cast<std::int32_t>(start.x.size());
  std::vector<double> cent;
  std::vector<std::int32_t> labels(start.x.size());
  std::int32_t passes = 0;
  for (auto _ : state) {
    cent = start.cent;
    passes = column_kmeans(start.x.data(), 1, n, ncl, cent.data(), 1, labels.data(),
                           kmeans_internal::kMaxRelocationPasses, search);
    benchmark::DoNotOptimize(labels.data());
    benchmark::DoNotOptimize(cent.data());
  }
  state.counters["passes"] = passes;
}

void BM_ColumnKmeans_Continuous(benchmark::State& s) {
  run(s, Data::kContinuous, 20);
}
void BM_ColumnKmeans_Likert(benchmark::State& s) {
  run(s, Data::kLikert, 5);
}

BENCHMARK(BM_ColumnKmeans_Continuous)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnKmeans_Likert)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varscreen
