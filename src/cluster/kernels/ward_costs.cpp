// The generic pair-cost kernels (two lanes in the compilers' vector
// extension, which every target lowers to its own vectors or to scalar
// code) and the choice of a width for the processor at hand.

#include "cluster/kernels/ward_costs.hpp"

#include <cstdint>

#include "cluster/kernels/ward_cost_bodies.hpp"
#include "cluster/kernels/ward_costs_x86.hpp"

namespace varscreen::ward_detail {

namespace {

using body::least_in_row_body;
using body::least_of_block_body;
using body::least_of_body;
using body::update_rows_before_body;

using V2 = double __attribute__((vector_size(16)));
using P2 = std::int32_t __attribute__((vector_size(8)));

// The run-time flag becomes a template argument, so the loop over pairs never tests it. Passing
// true requires count 1.0 and ess +0.0 in every slot, since that body halves the square and reads
// neither array in its loops.
Least least_in_row_2(const CostInputs& in, int a, int lo, int hi, bool singletons) {
  return singletons ? least_in_row_body<V2, true>(in, a, lo, hi)
                    : least_in_row_body<V2, false>(in, a, lo, hi);
}
// With a = 5, rows 0..3 go through two vectors and row 4 through the scalar rule.
int update_rows_before_2(const CostInputs& in, int a, int end, int ib, int jb, double* best_cost,
                         std::int32_t* best_partner, int* again, BlockLeasts blocks) {
  return update_rows_before_body<V2, P2>(in, a, end, ib, jb, best_cost, best_partner, again, blocks);
}
Least least_of_2(const double* v, int lo, int hi) {
  return least_of_body<V2>(v, lo, hi);
}

Least least_of_block_2(const double* v, int lo, int hi) {
  return least_of_block_body<V2>(v, lo, hi);
}

// Order must follow CostKernels' members; the last two share a signature, so swapping them would
// still compile.
constexpr CostKernels kKernels2{least_in_row_2, update_rows_before_2, least_of_2, least_of_block_2};

}  // namespace

bool runs(Width width) {
  switch (width) {
#if VARSCREEN_WARD_X86_KERNELS
    case Width::k8:
      return runs_avx512();
    case Width::k4:
      return runs_avx2();
#else
    // Must be false here, as cost_kernels would answer these widths with the two-lane kernels.
    case Width::k8:
    case Width::k4:
      return false;
#endif
    default:
      return true;
  }
}

// Tested widest first, since a processor with AVX-512 normally passes the AVX2 test too.
Width widest_width() {
  if (runs(Width::k8)) return Width::k8;
  if (runs(Width::k4)) return Width::k4;
  return Width::k2;
}

// Does not check the processor: call it only with a width for which runs() is true, or the kernels
// may hit illegal instructions.
const CostKernels& cost_kernels(Width width) {
  switch (width) {
#if VARSCREEN_WARD_X86_KERNELS
    case Width::k8:
      return avx512_kernels();
    case Width::k4:
      return avx2_kernels();
#endif
    default:
      return kKernels2;
  }
}

}  // namespace varscreen::ward_detail
