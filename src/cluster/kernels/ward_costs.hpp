#pragma once
// The pair costs of ward() when a single column is live (the driver's
// masked data: every other column holds only zeros), computed several
// pairs at a time in the widest vectors the processor has.
//
// Every cost is formed by the same operations as in the scan of all
// columns, lane by lane: IEEE addition, multiplication and division give
// each lane the bits that the scalar operation gives, and no product is
// fused with a sum (contraction is off for every target). Two steps of the
// scan are left out because they cannot change a bit:
//   - the column sum s starts at +0.0 and gets one square, never -0.0, so
//     +0.0 + square is the square itself;
//   - a singleton slot's ess is +0.0, and x - +0.0 is x for every x, -0.0
//     and NaN included.
//
// Which width runs is chosen per call from what the processor reports;
// the tests run every width the machine has against the straight version.
// The generic width is built for every target; the wider ones on x86 only
// (ward_costs_x86.hpp).

#include <cstdint>

namespace varscreen::ward_detail {

inline constexpr int kNoPosition = -1;

// The cached bests are grouped in blocks of 1 << kBlockShift positions,
// each with its least value kept up to date, so that finding the least of
// them reads the blocks' leasts and one block rather than every row.
inline constexpr int kBlockShift = 5;
inline constexpr int kBlockSize = 1 << kBlockShift;
// Blocks for n positions.
constexpr int blocks_for(int n) {
  return (n + kBlockSize - 1) >> kBlockShift;
}

// The least cached best of each block (NaN never counting; +inf for a
// block of NaNs) and the first position in the block that holds it
// (kNoLeast for a block of NaNs).
struct BlockLeasts {
  double* value;
  int* at;
};
inline constexpr int kNoLeast = 0x7fffffff;

// Vector widths in doubles: 2 (the generic kernels, on every processor), 4
// (AVX2), 8 (AVX-512 F, DQ, VL and BW).
enum class Width { k2 = 2, k4 = 4, k8 = 8 };

// The widest width this processor runs.
Width widest_width();
// True when this processor runs `width`.
bool runs(Width width);

// The first position of least value among lo..hi, NaN never counting, and
// that value; position kNoPosition when every value is NaN (or lo > hi).
struct Least {
  int position = kNoPosition;
  double value = 0.0;
};

// The slots' values the costs read, by position.
struct CostInputs {
  const double* t;      // the live column's sums
  const double* ssq;    // sums of squares
  const double* ess;    // error sums of squares
  const double* count;  // member counts
};

// The kernels of one width.
struct CostKernels {
  // Costs of the slot at position a with positions lo..hi (all after a),
  // the slot at a being the lower of each pair, and the first least one.
  // `singletons`: every slot has one member (count 1.0, ess +0.0).
  Least (*least_in_row)(const CostInputs& in, int a, int lo, int hi, bool singletons);
  // After a merge into slot ib, now at position a (jb the slot merged
  // away, at position `end` before): for every row p before a, the cost c
  // of (p, a), the slot at a being the higher of the pair, against the
  // row's cached best. c takes over as best, at ib, when it is not NaN and
  // the row has no partner, when it is smaller, or when it is equal and the
  // partner is ib or later (ward_engine.cpp says why). Lists in `again`,
  // in ascending order, the rows that lost their best: those before a
  // whose partner was ib or jb and whose best c does not take over, and
  // those between a and end whose partner was jb. Returns how many it
  // listed. Every best that changes only falls (or stays equal), and is
  // folded into its block's least and first position in `blocks`
  // (positions p with the same p >> kBlockShift), which thus stay the
  // least of the block and the first position holding it.
  int (*update_rows_before)(const CostInputs& in, int a, int end, int ib, int jb, double* best_cost,
                            std::int32_t* best_partner, int* again, BlockLeasts blocks);
  // The first least of v[lo..hi].
  Least (*least_of)(const double* v, int lo, int hi);
  // The same for the bests of one block (hi - lo < kBlockSize), with no
  // branch on the values: a block is read again at most merges, and a
  // branch on where its least lies is one the processor cannot predict.
  Least (*least_of_block)(const double* v, int lo, int hi);
};

const CostKernels& cost_kernels(Width width);

}  // namespace varscreen::ward_detail
