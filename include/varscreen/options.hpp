#pragma once
// The choices of a screening. The defaults give the batch program's
// results bit for bit.

#include <atomic>
#include <cstdint>

namespace varscreen {

enum class WorkingObjects {
  // The method's rule: every object of a data set of up to 500, else the
  // fixed draw of 100 (the same 100 on every run, for the same count).
  method,
  // Every row, up to limits().max_working_objects.
  all,
};

struct ScreenOptions {
  WorkingObjects working_objects = WorkingObjects::method;
  // Leave out the variables that are constant on the working objects. A
  // constant variable puts every object in one cluster: its agreement with
  // any other variable is 0, and with another constant one 0/0 (NaN),
  // which makes both their totals NaN.
  bool drop_constant_variables = false;
  // Leave out the rows holding a NaN or an infinity instead of refusing
  // the data; the working objects are then chosen among the other rows.
  bool drop_incomplete_rows = false;
  // Threads to work on (the calling thread is one of them); 0: one per
  // hardware thread. The results have the same bits on any count.
  int threads = 1;
  // When set (from any thread) during a call, the call ends soon after
  // with RefusalCode::cancelled. Checked between variables and between
  // rows of the agreement matrix.
  const std::atomic<bool>* cancel = nullptr;

  // The chance level of every total and the selection beyond chance
  // (doc/chance-level.md): each variable's total is compared with the
  // totals its labels give when they are permuted over the objects, every
  // other partition held as observed. Off: no p-values, and nothing is
  // selected beyond chance (`kept` stays the largest-gap cut either way).
  bool chance_level = true;
  // The false-discovery rate of the selection beyond chance: a variable
  // above the largest gap is selected when its adjusted p-value is below
  // this level (0 < level < 1).
  double level = 0.05;
  // The permutations drawn per variable at most; 0: the automatic count,
  // max(999, ceil(2 p H(p) / level)) for p variables, H(p) = 1 + 1/2 + ...
  // + 1/p, so that the smallest attainable p-value can pass the adjustment.
  std::int64_t permutations = 0;
  // The seed of every permutation and resample: the same seed gives the
  // same bits on any thread count.
  std::uint64_t seed = 0;
  // Screenings of random halves of the working objects that measure how
  // stable the ranking and the selection are. -1: 100 of them when
  // objects x variables^2 x 100 stays within 5.0e7, else none; 0: none.
  std::int32_t stability_resamples = -1;
};

}  // namespace varscreen
