#pragma once
// The scans over all objects of the one-column relocation, one set for
// each way of finding the nearest centroid: the initial assignment of every
// object, and the search of a pass for the next object that moves. A pass
// moves few objects after its first, so the relocation (column_kmeans.cpp)
// moves each one found and searches on from the next; the centroids stay
// fixed while a scan runs, and a scan built for a vector extension keeps
// them in registers from one object to the next.
//
// Every set gives the labels of the straight scans (nearest_centroid.hpp),
// the wider ones by the reasoning there: the least distance m, the first
// centroid at m, and the straight scan wherever an earlier distance lies
// within the margin of m.

#include <cstddef>
#include <cstdint>

#include "cluster/kernels/centroid_search.hpp"
#include "cluster/kernels/nearest_centroid.hpp"

namespace varscreen::column_scans {

// The objects' values: x[0], x[stride], ..., n of them.
struct Column {
  const double* x;
  std::ptrdiff_t stride;
  std::int32_t n;
  double at(std::int32_t i) const { return x[i * stride]; }
};

struct Scans {
  // labels[i] for every object: its cluster (from 1) after the initial
  // assignment.
  void (*assign)(Column column, const nearest_centroid::Centroids& c, int ncl, std::int32_t* labels);
  // The first object from `from` on that the pass moves, its new cluster
  // in *to; column.n when no object from `from` on moves.
  std::int32_t (*next_move)(Column column, std::int32_t from, const nearest_centroid::Centroids& c, int ncl,
                            const std::int32_t* labels, int* to);
};

// The scans of a way of search that runs here (Widest taken as the widest
// that does).
const Scans& scans_for(CentroidSearch search);

// The widest way of search this processor runs.
CentroidSearch widest_search();

}  // namespace varscreen::column_scans
