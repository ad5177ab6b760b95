// The working matrix: every object of a small file, or a reproducible draw
// of 100 objects from a file of more than 500.

#include "sampling/subsample.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace varscreen {

namespace {

// The start index of one search, in 32-bit reals with both roundings: the
// product of two floats is exact in a double (24 + 24 bits), and so is the
// sum of a float below 2^14 and 1.0, so each static_cast<float> below is the
// one rounding of its step, whatever precision the compiler evaluates
// float expressions in.
std::int32_t start_index(std::int32_t nobj, float r) {
  const float nobj_real = static_cast<float>(nobj);
  const float product = static_cast<float>(static_cast<double>(nobj_real) * static_cast<double>(r));
  const float q = static_cast<float>(static_cast<double>(product) + 1.0);
  return static_cast<std::int32_t>(q);  // truncation toward zero
}

void copy_row(const InputMatrix& input, WorkingMatrix& working, WorkingRows& rows, int from, int to,
              int ncols) {
  for (int j = 1; j <= ncols; ++j) working(to, j) = input(from, j);
  rows(to) = from;
}

}  // namespace

void draw_objects(std::int32_t nobj, const Table1<float, kStreamLength>& stream,
                  std::span<std::int32_t> drawn, std::span<std::int32_t> picks) {
  assert(nobj > kMaxWorkingObjects && drawn.size() >= static_cast<std::size_t>(nobj) &&
         picks.size() >= static_cast<std::size_t>(kSubsampleSize));
  // A run makes one draw, so the flags are all 0 here already; clearing them
  // only keeps a second draw on the same flags from meeting stale ones.
  std::fill_n(drawn.begin(), nobj, 0);

  // One random value per drawn object. The start index lies in 1..nobj+1,
  // so one subtraction brings kpick back into 1..nobj, and the upward search
  // ends because at most 99 of the more than 500 objects are flagged.
  std::int32_t nused = 0;
  for (std::int32_t ndrawn = 1; ndrawn <= kSubsampleSize; ++ndrawn) {
    ++nused;
    std::int32_t kpick = start_index(nobj, stream(nused));
    for (;;) {
      // Past 2^24 objects the float start index can round beyond nobj + 1:
      // the wrap takes it back all the same.
      if (kpick >= nobj) kpick -= nobj;
      ++kpick;
      if (drawn[static_cast<std::size_t>(kpick - 1)] != 1) break;
    }
    drawn[static_cast<std::size_t>(kpick - 1)] = 1;
    picks[static_cast<std::size_t>(ndrawn - 1)] = kpick;
  }
}

// The driver refuses headers beyond the capacities, but the draw stays
// within its tables on its own: columns beyond 20 are not copied, and a
// file announced with more than 10000 objects is drawn from its first
// 10000, the rows that the input matrix holds.
void fill_working_matrix(Workspace& ws, const InputMatrix& input, WorkingMatrix& working, WorkingRows& rows,
                         SampleState& state) {
  const int ncols = std::clamp(ws.nvar, 0, kMaxVariables);

  if (ws.nobj <= kMaxWorkingObjects) {
    // 0 or fewer objects: nsub = nobj and nothing is copied.
    ws.nsub = ws.nobj;
    for (int i = 1; i <= ws.nsub; ++i) copy_row(input, working, rows, i, i, ncols);
    return;
  }

  const std::int32_t nobj = std::min(ws.nobj, kMaxInputObjects);
  ws.nsub = kSubsampleSize;
  draw_objects(nobj, state.stream, state.drawn.data, std::span(rows.data).first(kSubsampleSize));
  for (int i = 1; i <= ws.nsub; ++i) copy_row(input, working, rows, rows(i), i, ncols);
}

}  // namespace varscreen
