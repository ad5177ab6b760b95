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
// Labels are arbitrary 32-bit values compared for equality only, so they
// are counted in small open-addressing tables rather than used as indices.
// Each sum of C(n, 2) is gathered as objects are counted: the object that
// raises a count from n to n + 1 adds the n pairs it forms with the objects
// counted before it.

#include "ranking/randx.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ranking/rand_index.hpp"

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

}  // namespace

// nsub is clamped to 0..500 as in the reference version.
void randx(Workspace& ws) {
  const int nsub = std::clamp(ws.nsub, 0, kMaxWorkingObjects);
  KeyCounts first_labels;
  KeyCounts second_labels;
  KeyCounts cells;
  std::int32_t together1 = 0;  // pairs together in part1: nboth + nfirst
  std::int32_t together2 = 0;  // pairs together in part2: nboth + nsecond
  std::int32_t nboth = 0;
  for (int i = 1; i <= nsub; ++i) {
    const std::uint64_t a = key_of(ws.part1(i));
    const std::uint64_t b = key_of(ws.part2(i));
    together1 += first_labels.add(a);
    together2 += second_labels.add(b);
    nboth += cells.add((a << 32) | b);
  }
  const std::int32_t npairs = nsub * (nsub - 1) / 2;
  const std::int32_t nfirst = together1 - nboth;
  const std::int32_t nsecond = together2 - nboth;
  const std::int32_t nneither = npairs - nboth - nfirst - nsecond;
  ws.rindex = adjusted_rand_index(nboth, nfirst, nsecond, nneither, npairs);
}

}  // namespace varscreen
