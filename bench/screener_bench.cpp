// The public library on wide data: 500 objects, 5 clusters, p = 20, 200,
// 1,000 and 5,000 variables, on 1 and 2 threads, wall time. The steps
// apart (clustering, the agreement matrix, the ranking) show where the
// time of a wide screening goes. Last, the `all` working objects on a tall
// data set: 10,000 objects x 20 variables with 20 clusters.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "varscreen/varscreen.hpp"

namespace {

// Times a screening as one call and as separate steps. Each benchmark builds its input from a
// fixed seed before the timed loop, so both thread counts work on the same values. The
// registrations at the end supply the arguments, and with_threads turns the second into the
// options. The agreement and ranking benchmarks compute what their step needs untimed, so their
// loops hold that step alone.
constexpr std::size_t kObjects = 500;
constexpr std::int32_t kClusters = 5;

// Objects in 5 planted groups; each variable sees the groups of one of 7
// planted partitions through its own noise, row-major.
std::vector<double> wide_data(std::size_t p) {
  std::mt19937_64 engine(500);
  std::normal_distribution<double> noise(0.0, 1.0);
  // Seven partitions of 500 labels stand one after another, so object i of partition q is at q *
  // 500 + i. The labels are drawn before any noise, which makes them the same for every p.
  std::vector<int> group(7 * kObjects);
  for (int& g : group) g = static_cast<int>(engine() % 5);
  std::vector<double> values(kObjects * p);
  // Group centres lie at 0, 2, 4, 6 and 8, and the noise scale runs from 0.5 to 1.4 with k % 10.
  // Variable 9 of object 3, for example, takes its label from group[2 * 500 + 3] and has its noise
  // scaled by 1.4.
  for (std::size_t i = 0; i < kObjects; ++i)
    for (std::size_t k = 0; k < p; ++k)
      values[i * p + k] =
          2.0 * group[(k % 7) * kObjects + i] + noise(engine) * (0.5 + 0.1 * static_cast<double>(k % 10));
  return values;
}

varscreen::ScreenOptions with_threads(const benchmark::State& state) {
  varscreen::ScreenOptions options;
  // A benchmark that calls this must be registered with two arguments, the thread count second.
  options.threads = static_cast<int>(state.range(1));
  // The screening alone, as before the chance level; chance_bench.cpp
  // measures what it adds.
  options.chance_level = false;
  options.stability_resamples = 0;
  return options;
}

void BM_LibraryScreen(benchmark::State& state) {
  const auto p = static_cast<std::size_t>(state.range(0));
  const std::vector<double> values = wide_data(p);
  const auto data = varscreen::MatrixView::row_major(values, p);
  const varscreen::ScreenOptions options = with_threads(state);
  varscreen::Screener screener;
  for (auto _ : state) {
    auto result = screener.screen(data, kClusters, options);
    if (!result) state.SkipWithError(result.refusal().message.c_str());
    benchmark::DoNotOptimize(result);
  }
}

void BM_LibraryCluster(benchmark::State& state) {
  const auto p = static_cast<std::size_t>(state.range(0));
  const std::vector<double> values = wide_data(p);
  const auto data = varscreen::MatrixView::row_major(values, p);
  const varscreen::ScreenOptions options = with_threads(state);
  varscreen::Screener screener;
  for (auto _ : state) {
    auto partitions = screener.cluster(data, kClusters, options);
    benchmark::DoNotOptimize(partitions);
  }
}

void BM_LibraryAgreement(benchmark::State& state) {
  const auto p = static_cast<std::size_t>(state.range(0));
  const std::vector<double> values = wide_data(p);
  const varscreen::ScreenOptions options = with_threads(state);
  varscreen::Screener screener;
  const auto partitions = screener.cluster(varscreen::MatrixView::row_major(values, p), kClusters, options);
  for (auto _ : state) {
    // Both ranges span all p variables, so at the registered size one iteration covers a 5000 x
    // 5000 block.
    auto block = screener.agreement_block(*partitions, {0, p}, {0, p}, options);
    benchmark::DoNotOptimize(block);
  }
}

void BM_LibraryRank(benchmark::State& state) {
  const auto p = static_cast<std::size_t>(state.range(0));
  const std::vector<double> values = wide_data(p);
  const auto screened = varscreen::screen(varscreen::MatrixView::row_major(values, p), kClusters);
  for (auto _ : state) {
    auto ranked = varscreen::rank_by_agreement(screened->agreement, p);
    benchmark::DoNotOptimize(ranked);
  }
}

void BM_LibraryScreenAllObjects(benchmark::State& state) {
  constexpr std::size_t objects = 10000;
  constexpr std::size_t p = 20;
  std::mt19937_64 engine(10000);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> values(objects * p);
  for (double& v : values) v = noise(engine);
  varscreen::ScreenOptions options = with_threads(state);
  options.working_objects = varscreen::WorkingObjects::all;
  varscreen::Screener screener;
  for (auto _ : state) {
    auto result = screener.screen(varscreen::MatrixView::row_major(values, p), 20, options);
    if (!result) state.SkipWithError(result.refusal().message.c_str());
    benchmark::DoNotOptimize(result);
  }
}

void wide_sizes(benchmark::internal::Benchmark* b) {
  for (const int threads : {1, 2})
    for (const int p : {20, 200, 1000, 5000}) b->Args({p, threads});
  // Wall time is needed to compare thread counts: by default the benchmark library's processor
  // time counts the main thread only and would miss work done on others.
  b->ArgNames({"p", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

void step_sizes(benchmark::internal::Benchmark* b) {
  for (const int threads : {1, 2}) b->Args({5000, threads});
  b->ArgNames({"p", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK(BM_LibraryScreen)->Apply(wide_sizes);
BENCHMARK(BM_LibraryCluster)->Apply(step_sizes);
BENCHMARK(BM_LibraryAgreement)->Apply(step_sizes);
// The first argument only labels the result: the benchmark takes its object count from its own
// constant, so the two must be changed together.
BENCHMARK(BM_LibraryScreenAllObjects)
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LibraryRank)
    ->Args({5000, 1})
    ->ArgNames({"p", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
