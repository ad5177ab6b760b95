// Whole runs after the read (subsample, clustering of every variable,
// comparison of every pair, ranking), with the fast routines against the
// straight ones, on three generated data sets:
//   continuous 500 x 20 with 20 clusters (the full capacity),
//   Likert 1..5 500 x 20 with 5 clusters (heavy ties),
//   continuous 10000 x 20 with 20 clusters (the subsample of 100).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "ranking/ranking.hpp"
#include "run/driver.hpp"
#include "sampling/subsample.hpp"

namespace {

using namespace varscreen;

struct RunTables {
  Workspace ws;
  DriverTables tables;
  SampleState sample;
  Ranking ranking;
};

enum class Data { kContinuous, kLikert };

std::unique_ptr<RunTables> data_set(Data data, int nobj, int ncl) {
  auto run = std::make_unique<RunTables>();
  run->ws.nobj = nobj;
  run->ws.nvar = kMaxVariables;
  run->ws.ncl = ncl;
  std::mt19937_64 rng(1215);
  std::normal_distribution<double> normal(0.0, 10.0);
  std::uniform_int_distribution<int> likert(1, 5);
  for (int i = 1; i <= nobj; ++i)
    for (int j = 1; j <= kMaxVariables; ++j)
      run->tables.a1(i, j) = data == Data::kLikert ? likert(rng) : normal(rng);
  return run;
}

void whole_run(benchmark::State& state, const Routines& routines, Data data, int nobj, int ncl) {
  const auto input = data_set(data, nobj, ncl);
  auto run = std::make_unique<RunTables>();
  for (auto _ : state) {
    state.PauseTiming();
    *run = *input;
    state.ResumeTiming();
    generate_stream(run->sample.rnd);
    fill_working_matrix(run->ws, run->tables, run->sample);
    cluster_variables(run->ws, run->tables, routines);
    compare_partitions(run->ws, run->tables, routines);
    rank_variables(run->ws.nvar, run->tables.rmat, run->ranking);
    benchmark::DoNotOptimize(run->ranking);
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
