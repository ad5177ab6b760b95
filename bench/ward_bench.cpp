// Ward agglomeration, straight full scan against cached pair costs, on the
// largest pass of a run: 500 objects, 20 variables of which the driver's
// masking leaves one live (the others hold +-0.0), 20 clusters.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "cluster/engines/ward.hpp"
#include "cluster/engines/ward_engine.hpp"
#include "cluster/engines/ward_internal.hpp"
#include "core/capacities.hpp"
#include "core/workspace.hpp"
#include "reference/routines.hpp"

namespace {

using varscreen::kMaxClusters;
using varscreen::kMaxVariables;
using varscreen::kMaxWorkingObjects;
using varscreen::Workspace;

enum class Data { kContinuous, kLikert };

std::unique_ptr<Workspace> full_pass(Data data) {
  auto ws = std::make_unique<Workspace>();
  ws->nobj = kMaxWorkingObjects;
  ws->nsub = kMaxWorkingObjects;
  ws->nvar = kMaxVariables;
  ws->ncl = kMaxClusters;
  std::mt19937_64 rng(20240611);
  std::normal_distribution<double> normal(0.0, 10.0);
  std::uniform_int_distribution<int> likert(1, 5);
  constexpr int live = 7;
  for (int i = 1; i <= ws->nsub; ++i) {
    for (int k = 1; k <= ws->nvar; ++k) {
      const double x = data == Data::kLikert ? likert(rng) : normal(rng);
      ws->cdata(i, k) = x * (k == live ? 1.0 : 0.0);
    }
  }
  return ws;
}

void run(benchmark::State& state, void (*ward)(varscreen::Workspace&, varscreen::WardScratch&), Data data) {
  const auto scratch = std::make_unique<varscreen::WardScratch>();
  const auto ws = full_pass(data);
  for (auto _ : state) {
    ws->cent.fill(0.0);
    ward(*ws, *scratch);
    benchmark::DoNotOptimize(ws->cent);
  }
}

void BM_WardReference_Continuous(benchmark::State& s) {
  run(s, &varscreen::reference::ward, Data::kContinuous);
}
void BM_Ward_Continuous(benchmark::State& s) {
  run(s, &varscreen::ward, Data::kContinuous);
}
void BM_WardReference_Likert(benchmark::State& s) {
  run(s, &varscreen::reference::ward, Data::kLikert);
}
void BM_Ward_Likert(benchmark::State& s) {
  run(s, &varscreen::ward, Data::kLikert);
}

// ward() at each vector width this processor runs (argument: lanes), so
// that a width is kept only while it beats the narrower ones.
void at_width(benchmark::State& state, Data data) {
  const auto width = static_cast<varscreen::ward_detail::Width>(state.range(0));
  if (!varscreen::ward_detail::runs(width)) {
    state.SkipWithError("this processor does not run the width");
    return;
  }
  const auto scratch = std::make_unique<varscreen::WardScratch>();
  const auto ws = full_pass(data);
  for (auto _ : state) {
    ws->cent.fill(0.0);
    varscreen::ward_detail::ward_at_width(*ws, *scratch, width);
    benchmark::DoNotOptimize(ws->cent);
  }
}

void BM_WardWidth_Continuous(benchmark::State& s) {
  at_width(s, Data::kContinuous);
}
void BM_WardWidth_Likert(benchmark::State& s) {
  at_width(s, Data::kLikert);
}

// Twenty different columns of 500 objects in turn, one live column each,
// at each width (argument: lanes): a screening's Ward passes. A benchmark
// that runs one column again and again lets the processor learn its
// branches, which it cannot do in a screening: per variable this one is
// the honest figure (time shown: all twenty).
void twenty_columns(benchmark::State& state, Data data) {
  const auto width = static_cast<varscreen::ward_detail::Width>(state.range(0));
  if (!varscreen::ward_detail::runs(width)) {
    state.SkipWithError("this processor does not run the width");
    return;
  }
  constexpr int kColumns = 20;
  std::mt19937_64 rng(1215);
  std::normal_distribution<double> normal(0.0, 10.0);
  std::uniform_int_distribution<int> likert(1, 5);
  std::vector<double> values(static_cast<std::size_t>(kColumns * kMaxWorkingObjects));
  for (double& v : values) v = data == Data::kLikert ? likert(rng) : normal(rng);
  const auto scratch = std::make_unique<varscreen::WardScratch>();
  varscreen::ward_detail::WardTables tables = varscreen::ward_detail::fixed_tables(*scratch);
  std::int64_t columns = 0;
  std::int64_t by_neighbours = 0;
  std::int64_t checks = 0;
  for (auto _ : state) {
    for (int c = 0; c < kColumns; ++c) {
      const varscreen::ward_detail::WardData column{values.data() + c,  kColumns, 1,
                                                    kMaxWorkingObjects, 1,        kMaxClusters};
      const auto path = varscreen::ward_detail::agglomerate(column, tables, width);
      benchmark::DoNotOptimize(tables.t);
      ++columns;
      by_neighbours += path.done ? 1 : 0;
      checks += path.checks;
    }
  }
  // The share of columns merged by neighbours throughout (the others fell
  // back to the search of every row), and the merges a column needed the
  // search around its cheapest pairs for.
  state.counters["by_neighbours"] = static_cast<double>(by_neighbours) / static_cast<double>(columns);
  state.counters["checks_per_column"] = static_cast<double>(checks) / static_cast<double>(columns);
}

void BM_WardTwentyColumns_Continuous(benchmark::State& s) {
  twenty_columns(s, Data::kContinuous);
}
void BM_WardTwentyColumns_Likert(benchmark::State& s) {
  twenty_columns(s, Data::kLikert);
}

BENCHMARK(BM_WardTwentyColumns_Continuous)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WardTwentyColumns_Likert)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_WardWidth_Continuous)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WardWidth_Likert)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WardReference_Continuous)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ward_Continuous)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WardReference_Likert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ward_Likert)->Unit(benchmark::kMicrosecond);

}  // namespace
