#pragma once
// The fixed capacities of a run. The header of the input file is checked
// against them before any table is filled.

namespace varscreen {

inline constexpr int kMaxWorkingObjects = 500;  // lab, part1, part2, rows of cdata and of the working matrix
inline constexpr int kMaxVariables = 20;        // columns of every data table
inline constexpr int kMaxClusters = 20;         // rows of cent
inline constexpr int kMaxInputObjects = 10000;  // rows of the input matrix, flags of the draw
inline constexpr int kSubsampleSize = 100;      // working objects drawn from a large file

}  // namespace varscreen
