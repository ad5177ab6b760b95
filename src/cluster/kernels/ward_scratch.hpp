#pragma once
// The fixed-capacity tables of one Ward agglomeration in the batch
// program (ward_engine.hpp says what each holds). The caller owns it, so that
// screenings on different threads never share a table; nothing in it
// carries meaning from one call to the next. Every member has an
// initialiser so that a zero-initialised static one needs no code to set
// up.

#include <array>
#include <cstdint>

#include "core/capacities.hpp"
#include "core/tables.hpp"

namespace varscreen {

struct WardScratch {
  // Values of the slots by position, in ascending slot order (holes
  // left by merged slots included).
  using Packed = std::array<double, kMaxWorkingObjects>;

  // Column sums of each slot over every column, for the merges and the
  // centroids, indexed by slot (the straight version uses these alone).
  // Rows 1..nsub are rewritten by every call.
  Table2<double, kMaxWorkingObjects, kMaxVariables> t;
  Table1<std::int32_t, kMaxWorkingObjects> nmem;  // members; 0 marks a retired slot

  // The active slots, packed: slot numbers, sums of the live columns (one
  // array per column), member counts as doubles, ssq and ess.
  std::array<int, kMaxWorkingObjects> slot{};
  std::array<Packed, kMaxVariables> live_t{};
  Packed count{};
  Packed ssq{};
  Packed ess{};

  // Best later partner of each active slot under the scan's rule (a slot
  // number) and its cost; no partner (0) and a NaN cost when every later
  // cost is NaN, or there is no later slot.
  Packed best_cost{};
  // The least best cost of each block of 32 positions and the first
  // position holding it (ward.cpp checks the size against the engine's
  // blocks).
  std::array<double, (kMaxWorkingObjects + 31) / 32> block_least{};
  std::array<int, (kMaxWorkingObjects + 31) / 32> block_at{};
  std::array<std::int32_t, kMaxWorkingObjects> best_partner{};
  // Position of each active slot, indexed by slot.
  std::array<int, kMaxWorkingObjects> position{};

  // Costs of one slot with the later slots (row), and of the merged slot
  // with the earlier ones (column), by position.
  Packed row{};
  Packed column{};
  // Positions of the rows that lost their best partner in a merge.
  std::array<int, kMaxWorkingObjects> search_again{};
  // The positions in value order and each one's neighbours there, for the
  // set-up's search of the first bests.
  std::array<int, kMaxWorkingObjects> by_value{};
  std::array<int, kMaxWorkingObjects> sorting{};
  std::array<std::array<std::uint64_t, kMaxWorkingObjects>, 2> keys{};
  std::array<int, kMaxWorkingObjects> lower{};
  std::array<int, kMaxWorkingObjects> higher{};
  Packed next_larger{};
  // The slots' means, and their neighbours in the order of the means.
  Packed mean{};
  std::array<int, kMaxWorkingObjects> mean_lower{};
  std::array<int, kMaxWorkingObjects> mean_higher{};
};

}  // namespace varscreen
