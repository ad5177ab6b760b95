#pragma once
// The fixed-seed uniform random stream and the choice of working objects.

#include <cstdint>
#include <span>

#include "core/workspace.hpp"
#include "sampling/random_stream.hpp"

namespace varscreen {

// The tables of a draw.
struct SampleState {
  Table1<float, kStreamLength> stream;           // the random stream, one value per drawn object
  Table1<std::int32_t, kMaxInputObjects> drawn;  // drawn(k): 1 once input object k is drawn, else 0
};

// The method's draw of kSubsampleSize distinct objects from 1..nobj
// (nobj > 500), in the order drawn: picks[0..99] are object numbers from
// 1. drawn[0..nobj-1] are the draw's flags, cleared here; nobj may be any
// count up to 2^31 - 1, so that screenings of any height draw as a file of
// up to 10000 objects does.
void draw_objects(std::int32_t nobj, const Table1<float, kStreamLength>& stream,
                  std::span<std::int32_t> drawn, std::span<std::int32_t> picks);

// Sets ws.nsub and fills rows 1..nsub of `working` from `input`: every
// object in file order up to 500 objects, otherwise a draw of 100; row i
// of `working` is object rows(i) of `input`. Uses state.stream (already
// generated) and sets state.drawn. Never reads or writes beyond the tables: at
// most 20 columns are copied, and a draw takes its objects from the first
// 10000.
void fill_working_matrix(Workspace& ws, const InputMatrix& input, WorkingMatrix& working, WorkingRows& rows,
                         SampleState& state);

}  // namespace varscreen
