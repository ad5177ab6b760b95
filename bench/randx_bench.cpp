// randx() against reference::randx() on 500 objects with labels 1..20, and
// with 500 distinct arbitrary labels (the dearest case for the tables).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "ranking/randx.hpp"
#include "reference/routines.hpp"

namespace varscreen {
namespace {

// Times a routine that compares two partitions held in one workspace. The labels come from a fixed
// seed and are filled in before the loop, so both versions of the routine get equal input.
std::unique_ptr<Workspace> partitions(bool distinct_labels) {
  std::mt19937_64 rng(3);
  std::uniform_int_distribution<std::int32_t> label(1, kMaxClusters);
  auto ws = std::make_unique<Workspace>();
  ws->nsub = kMaxWorkingObjects;
  for (int i = 1; i <= ws->nsub; ++i) {
    // The cast keeps 32 bits of each draw, so labels may be negative; 500 of them repeat with a
    // chance of only about 3 in 100,000.
    ws->part1(i) = distinct_labels ? static_cast<std::int32_t>(rng()) : label(rng);
    ws->part2(i) = distinct_labels ? static_cast<std::int32_t>(rng()) : label(rng);
  }
  return ws;
}

template <void (*Randx)(Workspace&)>
void BM_Randx(benchmark::State& state) {
  const auto ws = partitions(state.range(0) != 0);
  for (auto _ : state) {
    Randx(*ws);
    benchmark::DoNotOptimize(ws->rindex);
  }
}

BENCHMARK(BM_Randx<&randx>)->Arg(0)->Arg(1)->Name("randx/fast/distinct_labels");
BENCHMARK(BM_Randx<&reference::randx>)->Arg(0)->Arg(1)->Name("randx/reference/distinct_labels");

}  // namespace
}  // namespace varscreen
