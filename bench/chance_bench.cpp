// What the chance level and the stability cost: one screening of 500
// objects x 20 variables, 5 clusters, alone (the method), with the chance
// level, and with the chance level and the stability over 100 halves (the
// defaults of a single screening); on noise and on planted structure,
// where the permutations of the structured variables run longest. The
// cost target: the defaults within 30 times the screening alone.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "varscreen/varscreen.hpp"

namespace {

constexpr std::size_t kObjects = 500;
constexpr std::size_t kVariables = 20;
constexpr std::int32_t kClusters = 5;

// The first `planted` variables see 5 groups through noise; the others are
// noise. Row-major.
std::vector<double> data(std::size_t planted) {
  std::mt19937_64 engine(20);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> values(kObjects * kVariables);
  for (std::size_t i = 0; i < kObjects; ++i) {
    const auto group = static_cast<double>(engine() % 5);
    for (std::size_t k = 0; k < kVariables; ++k)
      values[i * kVariables + k] = (k < planted ? 1.5 * group : 0.0) + noise(engine);
  }
  return values;
}

// range(0): planted variables; range(1): 0 the screening alone, 1 with the
// chance level, 2 with the chance level and the stability.
void BM_ChanceLevelCost(benchmark::State& state) {
  const std::vector<double> values = data(static_cast<std::size_t>(state.range(0)));
  varscreen::ScreenOptions options;
  options.chance_level = state.range(1) >= 1;
  options.stability_resamples = state.range(1) >= 2 ? 100 : 0;
  varscreen::Screener screener;
  for (auto _ : state) {
    auto outcome = screener.screen(varscreen::MatrixView::row_major(values, kVariables), kClusters, options);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_ChanceLevelCost)
    ->ArgsProduct({{0, 6, 20}, {0, 1, 2}})
    ->ArgNames({"planted", "added"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
