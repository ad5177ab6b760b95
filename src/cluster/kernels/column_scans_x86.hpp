#pragma once
// The scans built for x86 vector extensions: 4 lanes (AVX2) and 8 lanes
// (AVX-512). They exist only where the compiler targets x86; everywhere
// else the generic scans are the only ones.

#include "cluster/kernels/column_scans.hpp"

#if defined(__x86_64__) || defined(__i386__)
#define VARSCREEN_COLUMN_SCANS_X86 1
#else
#define VARSCREEN_COLUMN_SCANS_X86 0
#endif

namespace varscreen::column_scans {

#if VARSCREEN_COLUMN_SCANS_X86
// Whether this processor runs each width's instructions.
bool runs_vector4();
bool runs_vector8();
// The scans of widths 4 and 8; only for a processor that runs them.
const Scans& vector4_scans();
const Scans& vector8_scans();
#endif

}  // namespace varscreen::column_scans
