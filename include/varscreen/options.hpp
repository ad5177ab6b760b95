#pragma once
// The choices of a screening. The defaults give the batch program's
// results bit for bit.

#include <atomic>
#include <cstdint>

namespace varscreen {

enum class WorkingObjects {
  // The method's rule: every object of a data set of up to 500, else the
  // fixed draw of 100 (the same 100 on every run, for the same count), with
  // a warning. The library's default, for the batch program's bits.
  method,
  // Every row, up to limits().max_working_objects. What a data frame's
  // user expects: every row counts, and the rows' order does not.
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
  // Group the variables whose values on the working objects are an affine
  // function of another's, within the rounding of recorded digits: |r| >=
  // 1 - copy_tolerance, with r Pearson's correlation (two passes, clamped
  // to [-1, 1]). The first of a group in input order is screened; the
  // others are left out of the screening, as dropped constant variables
  // are, and listed in ScreenResult::copies. Off: the method screens every
  // variable, copies too, and each copy doubles its partner's weight.
  bool group_copies = false;
  // 1 - |r| at or below which two variables are copies; 0 <= it < 1. The
  // default, 1e-4, takes in a length in cm against the same in inches
  // recorded to 2 decimals (1 - r about 3e-5 on the iris measurements).
  double copy_tolerance = 1.0e-4;
  // Standardise each variable over the working objects before it is
  // clustered (see standardise() in standardise.hpp): the clusterings then
  // no longer depend on the units through the relocation's fixed margin
  // and its start values. Labels can still change in their last bits'
  // ties (see the guide).
  bool scale = false;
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
  // The label visits (one object, one other variable, one shuffle) all
  // permutations of a screening may take, about 2 to 4 seconds on one core
  // for the default. Past it each variable draws at most its share, and a
  // p-value that has not settled by then is the share of those shuffles
  // (valid, but no smaller than 1 / (share + 1)); a warning names them.
  double permutation_budget = 4.0e9;
  // The seed of every permutation and resample: the same seed gives the
  // same bits on any thread count.
  std::uint64_t seed = 0;
  // Screenings of random halves of the working objects that measure how
  // stable the ranking and the selection are. -1: 100 of them when
  // objects x variables^2 x 100 stays within 5.0e7, else none; 0: none.
  std::int32_t stability_resamples = -1;
};

}  // namespace varscreen
