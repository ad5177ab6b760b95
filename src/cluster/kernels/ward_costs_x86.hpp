#pragma once
// The kernels built for x86 vector extensions (AVX2, AVX-512). They exist
// only where the compiler targets x86; everywhere else the generic kernels
// are the only ones.

#include "cluster/kernels/ward_costs.hpp"

#if defined(__x86_64__) || defined(__i386__)
#define VARSCREEN_WARD_X86_KERNELS 1
#else
#define VARSCREEN_WARD_X86_KERNELS 0
#endif

namespace varscreen::ward_detail {

#if VARSCREEN_WARD_X86_KERNELS
// Whether this processor runs each width's instructions.
bool runs_avx2();
bool runs_avx512();
// The kernels of widths 4 and 8; only for a processor that runs them.
const CostKernels& avx2_kernels();
const CostKernels& avx512_kernels();
#endif

}  // namespace varscreen::ward_detail
