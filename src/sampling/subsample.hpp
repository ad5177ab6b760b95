#pragma once
// The fixed-seed uniform random stream and the choice of working objects.

#include <cstdint>

#include "core/workspace.hpp"
#include "sampling/random_stream.hpp"

namespace varscreen {

// The tables of a draw.
struct SampleState {
  Table1<float, kStreamLength> stream;           // the random stream, one value per drawn object
  Table1<std::int32_t, kMaxInputObjects> drawn;  // drawn(k): 1 once input object k is drawn, else 0
};

// Sets ws.nsub and fills rows 1..nsub of `working` from `input`: every
// object in file order up to 500 objects, otherwise a draw of 100; row i
// of `working` is object rows(i) of `input`. Uses state.stream (already
// generated) and sets state.drawn. Never reads or writes beyond the tables: at
// most 20 columns are copied, and a draw takes its objects from the first
// 10000.
void fill_working_matrix(Workspace& ws, const InputMatrix& input, WorkingMatrix& working, WorkingRows& rows,
                         SampleState& state);

}  // namespace varscreen
