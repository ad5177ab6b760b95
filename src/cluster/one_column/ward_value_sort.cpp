// The values become keys whose unsigned order is their order, sorted a
// digit of 8 bits at a time from the lowest, each pass stable, so that the
// passes together order by the whole key and equal keys stay in position
// order. A comparison sort's branches on random values would cost more.
//
// A column's keys seldom tie in their top 24 bits below the highest bit in
// which any two of them differ (for continuous values that is the sign,
// the exponent and 12 bits of the fraction), so only those three digits
// are sorted, and keys left out of order by the lower bits are moved into
// place one at a time: a move takes a key only past strictly greater ones,
// so equal keys keep their order. Where such moves grow past a few per
// key (values that tie in their leading bits), every digit is sorted
// after all; that sort is stable too, and its input keeps equal keys in
// position order, so its result is the same.
//
// The digit that most keys share (the sign and exponent, for values of one
// sign and size) would make the counting and the placing one chain of
// dependent increments of a few counters. For larger columns the keys are
// counted and placed in four contiguous quarters with counters of their
// own, the first quarter's before the second's in every bucket: four
// independent chains, the same stable order.

#include "cluster/one_column/ward_value_sort.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace varscreen::ward_detail {

namespace {

constexpr int kDigitBits = 8;
constexpr int kBuckets = 1 << kDigitBits;
constexpr int kTopBits = 3 * kDigitBits;
// Columns from this size on are counted in quarters.
constexpr int kQuartersFrom = 256;
// Moves a key may make on average before every digit is sorted instead.
constexpr int kMovesPerKey = 8;

struct Sorting {
  std::uint64_t* key;
  int* at;
  std::uint64_t* key_to;
  int* at_to;

  void swap_sides() {
    std::swap(key, key_to);
    std::swap(at, at_to);
  }
};

int digit(std::uint64_t key, int shift) {
  return static_cast<int>((key >> shift) & (kBuckets - 1));
}

void pass_whole(Sorting& s, int n, int shift) {
  std::array<int, kBuckets> next{};
  for (int p = 0; p < n; ++p) ++next[digit(s.key[p], shift)];
  int before = 0;
  for (int& slot : next) before += std::exchange(slot, before);
  for (int p = 0; p < n; ++p) {
    const int to = next[digit(s.key[p], shift)]++;
    s.key_to[to] = s.key[p];
    s.at_to[to] = s.at[p];
  }
  s.swap_sides();
}

// Not inlined: its 4 KiB of counters are on the stack only while it runs,
// and short columns never reach them.
[[gnu::noinline]] void pass_in_quarters(Sorting& s, int n, int shift) {
  constexpr int kQuarters = 4;
  std::array<std::array<int, kBuckets>, kQuarters> next{};
  const int quarter = n / kQuarters;
  // The last quarter takes the remainder.
  const std::array<int, kQuarters> first = {0, quarter, 2 * quarter, 3 * quarter};
  for (int p = 0; p < quarter; ++p) {
    for (int q = 0; q < kQuarters; ++q) ++next[q][digit(s.key[first[q] + p], shift)];
  }
  for (int p = kQuarters * quarter; p < n; ++p) ++next[kQuarters - 1][digit(s.key[p], shift)];
  int before = 0;
  for (int b = 0; b < kBuckets; ++b) {
    for (int q = 0; q < kQuarters; ++q) before += std::exchange(next[q][b], before);
  }
  for (int p = 0; p < quarter; ++p) {
    for (int q = 0; q < kQuarters; ++q) {
      const int from = first[q] + p;
      const int to = next[q][digit(s.key[from], shift)]++;
      s.key_to[to] = s.key[from];
      s.at_to[to] = s.at[from];
    }
  }
  for (int p = kQuarters * quarter; p < n; ++p) {
    const int to = next[kQuarters - 1][digit(s.key[p], shift)]++;
    s.key_to[to] = s.key[p];
    s.at_to[to] = s.at[p];
  }
  s.swap_sides();
}

// Sorts by the digits from bit `low` up to bit `top`, skipping those in
// which no two keys differ.
void sort_digits(Sorting& s, int n, std::uint64_t differ, int low, int top) {
  for (int shift = low; shift <= top; shift += kDigitBits) {
    if (digit(differ, shift) == 0) continue;
    if (n >= kQuartersFrom) {
      pass_in_quarters(s, n, shift);
    } else {
      pass_whole(s, n, shift);
    }
  }
}

// Moves keys left past greater ones until all are in order; false, part
// way, once more than `budget` moves were made.
bool settle_by_moves(const Sorting& s, int n, std::int64_t budget) {
  for (int i = 1; i < n; ++i) {
    const std::uint64_t key = s.key[i];
    if (s.key[i - 1] <= key) continue;
    const int at = s.at[i];
    int j = i;
    for (; j > 0 && s.key[j - 1] > key; --j) {
      s.key[j] = s.key[j - 1];
      s.at[j] = s.at[j - 1];
    }
    s.key[j] = key;
    s.at[j] = at;
    budget -= i - j;
    if (budget < 0) return false;
  }
  return true;
}

}  // namespace

const int* sort_by_value(const double* t, int n, const FirstBestScratch& scratch) {
  Sorting s{scratch.keys[0], scratch.by_value, scratch.keys[1], scratch.sorting};
  std::uint64_t differ = 0;
  for (int p = 0; p < n; ++p) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(t[p] + 0.0);  // -0.0 + 0.0 is +0.0
    s.key[p] = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    s.at[p] = p;
    differ |= s.key[p] ^ s.key[0];
  }
  if (differ == 0) return s.at;
  const int top = std::bit_width(differ) - 1;
  const int low = std::max(0, top - (kTopBits - 1));
  sort_digits(s, n, differ, low, top);
  const std::uint64_t below_low = (std::uint64_t{1} << low) - 1;
  if ((differ & below_low) == 0) return s.at;
  if (!settle_by_moves(s, n, static_cast<std::int64_t>(kMovesPerKey) * n)) sort_digits(s, n, differ, 0, 63);
  return s.at;
}

}  // namespace varscreen::ward_detail
