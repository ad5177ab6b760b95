#pragma once
// The fixed-seed uniform random stream from which the subsample is drawn.

#include "core/tables.hpp"

namespace varscreen {

inline constexpr int kStreamLength = 1000;

// Fills stream(1..1000) from the seed 91419377.
void generate_stream(Table1<float, kStreamLength>& stream);

}  // namespace varscreen
