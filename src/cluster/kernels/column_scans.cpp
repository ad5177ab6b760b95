// The generic scans (straight, and the compilers' vectors of 2 or 4
// lanes, built for every target) and the choice of the scans for a way of
// search.

#include "cluster/kernels/column_scans.hpp"

#include <cstdint>

#include "cluster/kernels/column_scans_x86.hpp"
#include "cluster/kernels/nearest_centroid.hpp"

namespace varscreen {

namespace column_scans {

namespace {

using nearest_centroid::Centroids;

// Lanes: 1 for the straight scans, 2 or 4 for the generic vectors.
template <int Lanes>
int initial_label(double x, const Centroids& c, int ncl) {
  // The branch must be settled at compile time: distances_and_least has a static_assert that
  // refuses a width of 1.
  if constexpr (Lanes == 1) {
    return nearest_centroid::straight_initial_label(x, c, ncl);
  } else {
    nearest_centroid::Distances d;
    // The lanes are rounded up to whole eights, so 9 clusters cover 16 lanes; the 7 spare ones
    // hold NaN and never become m.
    const double m = nearest_centroid::distances_and_least<Lanes>(x, c, nearest_centroid::lanes_for(ncl), d);
    // The scan may run twice, from the initial start and then from +infinity, but both runs reuse
    // the same d and m.
    return nearest_centroid::initial_label_of(
        [&](double start) { return nearest_centroid::pick_initial(d, m, start); });
  }
}

template <int Lanes>
int relocation_pick(double x, const Centroids& c, int ncl) {
  if constexpr (Lanes == 1) {
    return nearest_centroid::straight_relocation_pick(x, c, ncl);
  } else {
    nearest_centroid::Distances d;
    const double m = nearest_centroid::distances_and_least<Lanes>(x, c, nearest_centroid::lanes_for(ncl), d);
    // ncl goes along because the fallback scan inside pick_relocation walks the clusters
    // themselves, not the rounded-up lanes.
    return nearest_centroid::relocation_pick_of(
        [&](double start) { return nearest_centroid::pick_relocation(d, m, ncl, start); });
  }
}

template <int Lanes>
void assign(Column column, const Centroids& c, int ncl, std::int32_t* labels) {
  for (std::int32_t i = 0; i < column.n; ++i) labels[i] = initial_label<Lanes>(column.at(i), c, ncl);
}

template <int Lanes>
std::int32_t next_move(Column column, std::int32_t from, const Centroids& c, int ncl,
                       const std::int32_t* labels, int* to) {
  for (std::int32_t i = from; i < column.n; ++i) {
    const int j = relocation_pick<Lanes>(column.at(i), c, ncl);
    // A pick of 0 means no centroid won, so the object keeps its label. With labels[i] at 3, picks
    // of 0 and 3 go on to the next object, while a pick of 2 ends the scan.
    if (j != 0 && j != labels[i]) {
      *to = j;
      return i;
    }
  }
  // *to is left unwritten here, so the caller must compare the result with column.n before reading
  // it.
  return column.n;
}

constexpr Scans kStraight{assign<1>, next_move<1>};
constexpr Scans kLanes2{assign<2>, next_move<2>};
constexpr Scans kLanes4{assign<4>, next_move<4>};

}  // namespace

CentroidSearch widest_search() {
#if VARSCREEN_COLUMN_SCANS_X86
  if (runs_vector8()) return CentroidSearch::Vector8;
  if (runs_vector4()) return CentroidSearch::Vector4;
#endif
  return CentroidSearch::Lanes4;
}

const Scans& scans_for(CentroidSearch search) {
  switch (search) {
    case CentroidSearch::Straight:
      return kStraight;
    case CentroidSearch::Lanes2:
      return kLanes2;
    case CentroidSearch::Lanes4:
      return kLanes4;
#if VARSCREEN_COLUMN_SCANS_X86
    case CentroidSearch::Vector4:
      return vector4_scans();
    case CentroidSearch::Vector8:
      return vector8_scans();
#else
    case CentroidSearch::Vector4:
    case CentroidSearch::Vector8:
      break;
#endif
    case CentroidSearch::Widest:
      // This recurses only once, as widest_search() never returns Widest.
      return scans_for(widest_search());
  }
  // Reached by the vector ways on targets other than x86, where four generic lanes give the same
  // labels.
  return kLanes4;
}

}  // namespace column_scans

bool runs(CentroidSearch search) {
  switch (search) {
#if VARSCREEN_COLUMN_SCANS_X86
    case CentroidSearch::Vector4:
      return column_scans::runs_vector4();
    case CentroidSearch::Vector8:
      return column_scans::runs_vector8();
#else
    case CentroidSearch::Vector4:
    case CentroidSearch::Vector8:
      return false;
#endif
    // The generic ways run on every target, and Widest resolves to one that runs here.
    default:
      return true;
  }
}

}  // namespace varscreen
