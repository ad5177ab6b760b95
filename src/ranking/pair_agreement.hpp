#pragma once
// The adjusted Rand index of two partitions held as label arrays, for any
// number of objects: the pair comparison under the public screening
// library. Bit for bit the index that randx gives for the same labels.

#include <cstdint>

namespace varscreen {

// The index of first[0..n-1] against second[0..n-1], labels 1..20 (as
// every clustering gives); NaN for 0/0. Requires 0 <= n <= 46340, so that
// every pair count fits in 32 bits.
double partition_agreement(const std::int32_t* first, const std::int32_t* second, std::int32_t n);

}  // namespace varscreen
