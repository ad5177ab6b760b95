#pragma once
// The fixed-seed uniform random stream and the choice of working objects.

#include <cstdint>

#include "core/workspace.hpp"
#include "sampling/random_stream.hpp"

namespace varscreen {

struct SampleState {
  Table1<float, kStreamLength> rnd;          // the random stream
  Table1<std::int32_t, kMaxInputObjects> u;  // 1 once an object is drawn
  std::int32_t nmet = 0;                     // search steps of the draw that met a drawn object
};

// Sets ws.nsub and fills rows 1..nsub of `working` from `input`: every
// object in file order up to 500 objects, otherwise a draw of 100; row i
// of `working` is object rows(i) of `input`. Uses state.rnd (already
// generated) and state.u, and counts in state.nmet the search steps that
// met an object drawn before. Never reads or writes beyond the tables: at
// most 20 columns are copied, and a draw takes its objects from the first
// 10000.
void fill_working_matrix(Workspace& ws, const InputMatrix& input, WorkingMatrix& working, WorkingRows& rows,
                         SampleState& state);

}  // namespace varscreen
