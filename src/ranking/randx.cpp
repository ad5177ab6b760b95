// The adjusted Rand index from the contingency table of the two partitions
// instead of from every pair: O(nsub) per call instead of O(nsub^2).
//
// A pair of objects is together in part1 and in part2 exactly when both
// objects fall in the same cell (label in part1, label in part2) of the
// table, so nboth = sum over cells of C(n, 2); likewise nboth + nfirst =
// sum over part1's labels of C(a, 2) and nboth + nsecond = sum over
// part2's labels of C(b, 2). These are the same whole numbers that the
// pair count gives, so the index has the same bits.
//
// Labels are arbitrary 32-bit values compared for equality only. Those that
// kmeans gives, 1..20, index a 20 x 20 table of cells directly. Any others
// are counted in small open-addressing tables instead, where each sum of
// C(n, 2) is gathered as objects are counted: the object that raises a
// count from n to n + 1 adds the n pairs it forms with the objects counted
// before it.

#include "ranking/randx.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ranking/pair_counts.hpp"

namespace varscreen {

namespace {

// Counts of at most 500 distinct keys in 1024 slots: never more than half
// full, so every probe sequence ends at a free slot or at the key.
class KeyCounts {
 public:
  KeyCounts() { counts_.fill(0); }

  // Adds one to the count of key and returns the count before.
  std::int32_t add(std::uint64_t key) {
    std::uint32_t slot = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    for (;;) {
      if (counts_[slot] == 0) {
        keys_[slot] = key;
        counts_[slot] = 1;
        return 0;
      }
      if (keys_[slot] == key) return counts_[slot]++;
      slot = (slot + 1) & (kSlots - 1);
    }
  }

 private:
  static constexpr int kBits = 10;
  static constexpr std::uint32_t kSlots = 1u << kBits;
  static_assert(kSlots >= 2 * kMaxWorkingObjects);
  std::array<std::uint64_t, kSlots> keys_;  // valid where the count is not 0
  std::array<std::int32_t, kSlots> counts_;
};

std::uint64_t key_of(std::int32_t label) {
  return static_cast<std::uint32_t>(label);
}

// Pairs within groups of these sizes: the sum of C(n, 2).
template <std::size_t N>
std::int64_t pairs_within(const std::array<std::int32_t, N>& sizes) {
  std::int64_t pairs = 0;
  for (const std::int32_t n : sizes) pairs += pairs_of(n);
  return pairs;
}

// True when every label of both partitions is in 1..kMaxClusters.
// Checked a block at a time: a loop without an exit runs several objects
// per step, and other labels are found out after a block.
bool labels_index_a_table(const Workspace& ws, int nsub) {
  constexpr int kBlock = 32;
  for (int from = 1; from <= nsub; from += kBlock) {
    const int to = std::min(from + kBlock - 1, nsub);
    bool inside = true;
    for (int i = from; i <= to; ++i) {
      inside &= static_cast<std::uint32_t>(ws.part1(i)) - 1u < std::uint32_t{kMaxClusters};
      inside &= static_cast<std::uint32_t>(ws.part2(i)) - 1u < std::uint32_t{kMaxClusters};
    }
    if (!inside) return false;
  }
  return true;
}

// The sums of C(n, 2) over the cells, part1's labels and part2's labels.
struct PairCounts {
  std::int64_t nboth;
  std::int64_t together1;
  std::int64_t together2;
};

// For labels 1..kMaxClusters: the cells counted in a table, the labels'
// counts summed from its rows and columns.
PairCounts count_in_table(const Workspace& ws, int nsub) {
  constexpr std::size_t kLabels = kMaxClusters;
  std::array<std::int32_t, kLabels * kLabels> cells{};  // (a - 1) * kLabels + (b - 1)
  for (int i = 1; i <= nsub; ++i)
    cells[static_cast<std::size_t>(ws.part1(i) - 1) * kLabels + static_cast<std::size_t>(ws.part2(i) - 1)]++;
  std::array<std::int32_t, kLabels> first{};
  std::array<std::int32_t, kLabels> second{};
  for (std::size_t a = 0; a < kLabels; ++a) {
    for (std::size_t b = 0; b < kLabels; ++b) {
      first[a] += cells[a * kLabels + b];
      second[b] += cells[a * kLabels + b];
    }
  }
  return {pairs_within(cells), pairs_within(first), pairs_within(second)};
}

PairCounts count_by_hashing(const Workspace& ws, int nsub) {
  KeyCounts first_labels;
  KeyCounts second_labels;
  KeyCounts cells;
  std::int64_t together1 = 0;  // pairs together in part1: nboth + nfirst
  std::int64_t together2 = 0;  // pairs together in part2: nboth + nsecond
  std::int64_t nboth = 0;
  for (int i = 1; i <= nsub; ++i) {
    const std::uint64_t a = key_of(ws.part1(i));
    const std::uint64_t b = key_of(ws.part2(i));
    together1 += first_labels.add(a);
    together2 += second_labels.add(b);
    nboth += cells.add((a << 32) | b);
  }
  return {nboth, together1, together2};
}

}  // namespace

// nsub is clamped to 0..500 as in the reference version.
void randx(Workspace& ws) {
  const int nsub = std::clamp(ws.nsub, 0, kMaxWorkingObjects);
  const auto [nboth, together1, together2] =
      labels_index_a_table(ws, nsub) ? count_in_table(ws, nsub) : count_by_hashing(ws, nsub);
  ws.rindex = agreement_of_pair_counts(nboth, together1, together2, nsub);
}

}  // namespace varscreen
