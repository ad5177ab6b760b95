#pragma once
// The whole numbers that the adjusted Rand index of two partitions is made
// of, counted for partitions whose labels are 1..20 (as every clustering
// gives). A partition's own count is taken once and serves every pair it
// is in; the count of a pair is then one pass over its objects. The index
// from these counts has the bits of randx, which forms the same numbers.
//
// The counts are 64-bit: n objects form n (n - 1) / 2 pairs, past 2^31
// from 46,341 objects on.

#include <cstddef>
#include <cstdint>

namespace varscreen {

// The most objects counted: up to 2^27 every count, n (n - 1) / 2 at
// most, is below 2^53 and so becomes a double exactly, as the index needs.
inline constexpr std::int64_t kMaxPairCountObjects = std::int64_t{1} << 27U;

// The pairs of objects that a partition puts together: the sum over its
// labels of C(count, 2). labels[0], labels[stride], ... labels[(n - 1) *
// stride], each 1..20; 0 <= n <= kMaxPairCountObjects.
std::int64_t pairs_together(const std::int32_t* labels, std::ptrdiff_t stride, std::int64_t n);

// The pairs of objects that both partitions put together: the sum over the
// cells of their contingency table of C(count, 2). The same conditions on
// each partition.
std::int64_t pairs_together_in_both(const std::int32_t* first, const std::int32_t* second,
                                    std::ptrdiff_t stride, std::int64_t n);

// The pairs of n objects, n (n - 1) / 2.
std::int64_t pairs_of(std::int64_t n);

// The adjusted Rand index of two partitions of n objects from those counts;
// NaN for 0/0, as randx gives.
double agreement_of_pair_counts(std::int64_t together_in_both, std::int64_t together_first,
                                std::int64_t together_second, std::int64_t n);

}  // namespace varscreen
