// kmeans() against reference::kmeans() on 500 objects, 20 variables and 20
// clusters, as the driver calls them: one live column, the others masked to
// zeros, starting rows from ward (argument 0); and the dearest shape the
// driver can produce (argument 1): an infinity in every other column, which
// the mask turns into NaN, so no column is all zeros.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "cluster/engines/kmeans.hpp"
#include "cluster/engines/kmeans_internal.hpp"
#include "cluster/engines/ward.hpp"
#include "reference/routines.hpp"

namespace varscreen {
namespace {

// The driver's input for variable `live` of a data set of 500 objects with
// 20 variables: x masked by the weights, ward's centroids in cent.
std::unique_ptr<Workspace> driver_input(bool nan_in_every_column) {
  std::mt19937_64 rng(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  auto ws = std::make_unique<Workspace>();
  ws->nsub = kMaxWorkingObjects;
  ws->nvar = kMaxVariables;
  ws->ncl = kMaxClusters;
  const int live = 3;
  for (int i = 1; i <= ws->nsub; ++i) {
    for (int k = 1; k <= ws->nvar; ++k) {
      // Five groups with noise: a partition for the relocation to refine.
      double v = static_cast<double>(i % 5) * 2.0 + noise(rng);
      if (nan_in_every_column && i == k + 100 && k != live) v = std::numeric_limits<double>::infinity();
      ws->cdata(i, k) = v * (k == live ? 1.0 : 0.0);
    }
  }
  const auto scratch = std::make_unique<WardScratch>();
  ward(*ws, *scratch);
  return ws;
}

template <void (*Kmeans)(Workspace&)>
void BM_Kmeans(benchmark::State& state) {
  const auto input = driver_input(state.range(0) != 0);
  auto ws = std::make_unique<Workspace>();
  for (auto _ : state) {
    *ws = *input;
    Kmeans(*ws);
    benchmark::DoNotOptimize(ws->lab);
  }
  *ws = *input;
  state.counters["passes"] = kmeans_internal::kmeans_limited(*ws, kmeans_internal::kMaxRelocationPasses);
}

// Twenty regular columns (random values, not the driver's shape): the cost
// of the initial assignment and a fixed number of passes when no column can
// be skipped. per_pass is the time of a call divided by its passes.
template <std::int32_t (*Limited)(Workspace&, std::int32_t)>
void BM_KmeansPassAllColumnsLive(benchmark::State& state) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> value(0.0, 10.0);
  auto input = std::make_unique<Workspace>();
  input->nsub = kMaxWorkingObjects;
  input->nvar = kMaxVariables;
  input->ncl = kMaxClusters;
  for (int i = 1; i <= input->nsub; ++i) {
    for (int k = 1; k <= input->nvar; ++k) input->cdata(i, k) = value(rng);
  }
  for (int j = 1; j <= input->ncl; ++j) {
    for (int k = 1; k <= input->nvar; ++k) input->cent(j, k) = value(rng);
  }
  auto ws = std::make_unique<Workspace>();
  const std::int32_t limit = static_cast<std::int32_t>(state.range(0));
  std::int32_t passes = 0;
  for (auto _ : state) {
    *ws = *input;
    passes = Limited(*ws, limit);
    benchmark::DoNotOptimize(ws->lab);
  }
  state.counters["passes"] = passes;
  state.counters["per_pass"] =
      benchmark::Counter(static_cast<double>(passes),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Kmeans<&kmeans>)->Arg(0)->Arg(1)->Name("kmeans/fast/nan_columns");
BENCHMARK(BM_Kmeans<&reference::kmeans>)->Arg(0)->Arg(1)->Name("kmeans/reference/nan_columns");
BENCHMARK(BM_KmeansPassAllColumnsLive<&kmeans_internal::kmeans_limited>)->Arg(1)->Arg(10);
BENCHMARK(BM_KmeansPassAllColumnsLive<&reference::kmeans_limited>)->Arg(1)->Arg(10);

}  // namespace
}  // namespace varscreen
