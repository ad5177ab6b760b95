// Whole runs after the read (subsample, clustering of every variable,
// comparison of every pair, ranking), with the fast routines against the
// straight ones, on three generated data sets:
//   continuous 500 x 20 with 20 clusters (the full capacity),
//   Likert 1..5 500 x 20 with 5 clusters (heavy ties),
//   continuous 10000 x 20 with 20 clusters (the subsample of 100).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "reference/routines.hpp"
#include "run/screening.hpp"

namespace {

using namespace varscreen;

enum class Data { kContinuous, kLikert };

std::unique_ptr<InputMatrix> data_set(Data data, int nobj) {
  auto input = std::make_unique<InputMatrix>();
  std::mt19937_64 rng(1215);
  std::normal_distribution<double> normal(0.0, 10.0);
  std::uniform_int_distribution<int> likert(1, 5);
  for (int i = 1; i <= nobj; ++i)
    for (int j = 1; j <= kMaxVariables; ++j)
      (*input)(i, j) = data == Data::kLikert ? likert(rng) : normal(rng);
  return input;
}

void whole_run(benchmark::State& state, const Routines& routines, Data data, int nobj, int ncl) {
  const auto input = data_set(data, nobj);
  const Header header{nobj, kMaxVariables, ncl};
  auto scratch = std::make_unique<ScreeningScratch>();
  auto result = std::make_unique<Screening>();
  for (auto _ : state) {
    screen(header, *input, *scratch, *result, routines);
    benchmark::DoNotOptimize(result->ranking);
  }
}

void BM_RunReference_Continuous500(benchmark::State& s) {
  whole_run(s, kReferenceRoutines, Data::kContinuous, 500, 20);
}
void BM_Run_Continuous500(benchmark::State& s) {
  whole_run(s, kFastRoutines, Data::kContinuous, 500, 20);
}
void BM_RunReference_Likert500(benchmark::State& s) {
  whole_run(s, kReferenceRoutines, Data::kLikert, 500, 5);
}
void BM_Run_Likert500(benchmark::State& s) {
  whole_run(s, kFastRoutines, Data::kLikert, 500, 5);
}
void BM_RunReference_Subsample10000(benchmark::State& s) {
  whole_run(s, kReferenceRoutines, Data::kContinuous, 10000, 20);
}
void BM_Run_Subsample10000(benchmark::State& s) {
  whole_run(s, kFastRoutines, Data::kContinuous, 10000, 20);
}

// The straight full-capacity runs take seconds each: a few iterations do.
BENCHMARK(BM_RunReference_Continuous500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Run_Continuous500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReference_Likert500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Run_Likert500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReference_Subsample10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run_Subsample10000)->Unit(benchmark::kMillisecond);

}  // namespace
