// The Ward engine on one column of arbitrary values against the straight
// agglomeration: the same centroids, bit for bit, at every vector width
// this processor runs; and, for finite values, the column clustering's
// labels against the straight routines', and the long-column rule's
// centroids (cluster/one_column/ward_long.hpp) against its straight version at every
// number of clusters. The values are drawn so that the
// searches by nearest value meet what defeats them: ties, values far from
// zero against their spread, tiny and huge magnitudes, zeros of both signs,
// and raw doubles (infinities and NaN among them).
//
// Input: a byte for the clusters (1..20), a byte for the objects (2..64),
// a byte choosing the offset and scale, then a byte a value (small steps
// of the scale around the offset), two bytes a value (finer steps, so that
// most values differ and the merges by neighbours are tried), or 8 bytes a
// value taken as a double when the choice asks for raw values. Anything
// else aborts with a description of the difference.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "cluster/engines/column_clustering.hpp"
#include "cluster/engines/ward.hpp"
#include "cluster/engines/ward_internal.hpp"
#include "cluster/one_column/ward_long.hpp"
#include "core/capacities.hpp"
#include "core/workspace.hpp"
#include "reference/routines.hpp"

namespace {

using namespace varscreen;

[[noreturn]] void fail(const char* what, int at) {
  std::fprintf(stderr, "%s differs at %d\n", what, at);
  std::abort();
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct Tables {
  Workspace fast;
  Workspace straight;
  WardScratch scratch;
};

// The long-column rule's centroids into `target` clusters, on room of
// its own.
std::vector<double> long_rule(const std::vector<double>& values, int target) {
  const int n = static_cast<int>(values.size());
  std::vector<int> by_value(values.size());
  std::vector<int> sorting(values.size());
  std::vector<int> next(values.size());
  std::vector<std::uint64_t> keys0(values.size());
  std::vector<std::uint64_t> keys1(values.size());
  std::vector<ward_detail::LongWardNode> nodes(ward_detail::long_ward_nodes(n));
  ward_detail::LongWardTables tables{
      {by_value.data(), sorting.data(), {keys0.data(), keys1.data()}, nullptr, nullptr, nullptr},
      next.data(),
      nodes.data()};
  std::vector<double> cent(kMaxClusters);
  cent.resize(static_cast<std::size_t>(
      ward_detail::long_ward_centroids(values.data(), 1, n, target, tables, nullptr, cent.data())));
  return cent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const auto tables = std::make_unique<Tables>();
  const int ncl = 1 + data[0] % kMaxClusters;
  const int n = 2 + data[1] % 63;
  const int choice = data[2];
  const bool raw = (choice & 0x80) != 0;
  const bool fine = (choice & 0x40) != 0;
  static constexpr double kOffsets[] = {0.0, 1.0e4, 1.0e8, 1.0e15, -3.0, 0x1p479, 0x1p481, 1.0e-300};
  static constexpr double kScales[] = {1.0, 0.1, 1.0e-9, 1.0e-300, 1.0e3, 0x1p470, 4.9e-324, 0.5};
  const double offset = kOffsets[choice & 7];
  const double scale = kScales[(choice >> 3) & 7];

  std::vector<double> values;
  std::size_t at = 3;
  for (int i = 0; i < n; ++i) {
    double x = 0.0;
    if (raw && at + 8 <= size) {
      std::memcpy(&x, data + at, 8);
      at += 8;
    } else if (fine && at + 2 <= size) {
      const int step = data[at] | (data[at + 1] << 8);
      at += 2;
      x = (step - 32768) * (scale / 256.0) + offset;
    } else if (at < size) {
      const int step = data[at++];
      // A step with bit 6 set is a zero, of the sign its lowest bit gives.
      x = (step & 0x40) != 0 ? ((step & 1) != 0 ? -0.0 : 0.0) : (step % 16 - 8) * scale + offset;
    }
    values.push_back(x);
  }

  Workspace& fast = tables->fast;
  Workspace& straight = tables->straight;
  for (Workspace* ws : {&fast, &straight}) {
    ws->nobj = n;
    ws->nsub = n;
    ws->nvar = 1;
    ws->ncl = ncl;
    for (int i = 1; i <= n; ++i) ws->cdata(i, 1) = values[static_cast<std::size_t>(i - 1)];
  }
  straight.cent.fill(0.0);
  reference::ward(straight, tables->scratch);
  const int clusters = std::min(ncl, n - 1);
  for (const auto width : {ward_detail::Width::k2, ward_detail::Width::k4, ward_detail::Width::k8}) {
    if (!ward_detail::runs(width)) continue;
    fast.cent.fill(0.0);
    ward_detail::ward_at_width(fast, tables->scratch, width);
    for (int c = 1; c <= clusters; ++c) {
      const double a = fast.cent(c, 1);
      const double b = straight.cent(c, 1);
      if (!same_bits(a, b) && !(std::isnan(a) && std::isnan(b))) fail("a centroid", c);
    }
  }

  bool finite = true;
  for (const double x : values) finite = finite && std::isfinite(x);
  if (finite) {
    static ColumnScratch column;
    std::vector<std::int32_t> labels(values.size());
    std::vector<std::int32_t> straight_labels(values.size());
    cluster_column(values.data(), 1, n, ncl, column, labels.data());
    reference::cluster_column(values.data(), 1, n, ncl, straight_labels.data());
    for (std::size_t i = 0; i < values.size(); ++i)
      if (labels[i] != straight_labels[i]) fail("a label", static_cast<int>(i) + 1);

    for (int target = 1; target <= kMaxClusters; ++target) {
      const std::vector<double> fast_cent = long_rule(values, target);
      const std::vector<double> straight_cent = reference::long_ward_centroids(values, target);
      if (fast_cent.size() != straight_cent.size()) fail("the long rule's cluster count", target);
      for (std::size_t c = 0; c < fast_cent.size(); ++c) {
        if (!same_bits(fast_cent[c], straight_cent[c])) fail("a long-rule centroid", static_cast<int>(c) + 1);
      }
    }
  }
  return 0;
}
