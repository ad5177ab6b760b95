#pragma once
// The fixed-seed uniform random stream and the choice of working objects.

#include <cstdint>

#include "run/workspace.hpp"

namespace varscreen {

inline constexpr int kStreamLength = 1000;

struct SampleState {
  Table1<float, kStreamLength> rnd;          // the random stream
  Table1<std::int32_t, kMaxInputObjects> u;  // 1 once an object is drawn
  std::int32_t nmet = 0;                     // search steps of the draw that met a drawn object
};

// Fills rnd(1..1000) from the seed 91419377.
void generate_stream(Table1<float, kStreamLength>& rnd);

// Sets ws.nsub and fills rows 1..nsub of tables.x from tables.a1: every
// object in file order up to 500 objects, otherwise a draw of 100.
// Uses state.rnd (already generated) and state.u, and counts in state.nmet
// the search steps that met an object drawn before. Never reads or writes
// beyond the tables: at most 20 columns are copied, and a draw takes its
// objects from the first 10000.
void fill_working_matrix(Workspace& ws, DriverTables& tables, SampleState& state);

}  // namespace varscreen
