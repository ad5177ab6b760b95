#pragma once
// The ways of finding the nearest centroid in the relocation on one column
// (column_kmeans.hpp), and which of them this processor runs.

namespace varscreen {

// How the nearest centroid is found: one centroid after the other; all of
// them in the compilers' generic vectors of 2 or 4 lanes, which every
// target builds; or in the x86 vectors of 4 (AVX2) or 8 (AVX-512) lanes,
// which only a processor that has them runs. Widest is the widest this
// processor runs. Every way picks the same centroid; the tests run each
// one the machine has.
enum class CentroidSearch { Straight, Lanes2, Lanes4, Vector4, Vector8, Widest };
inline constexpr CentroidSearch kDefaultCentroidSearch = CentroidSearch::Widest;

// Whether this processor runs a way of search.
bool runs(CentroidSearch search);

}  // namespace varscreen
