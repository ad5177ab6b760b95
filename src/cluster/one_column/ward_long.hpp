#pragma once
// Ward's agglomeration of one column too long for the exact engine
// (ward_engine.hpp, which makes the straight scan's merges bit for bit and
// takes columns of up to column_exact_objects(), 20,000, objects): a rule
// of its own for longer columns, deterministic and O(n log n) in time,
// linear in memory (doc/ward-at-any-length.md).
//
// The rule. The values are sorted (equal values in position order) and
// centred on the middle one, c = the value at rank n / 2. Each cluster is
// a run of consecutive ranks, holding its count and the sum of its
// centred values, added in the order of the merges. Two neighbouring runs
// a (lower) and b cost
//   ((n_a * n_b) / (n_a + n_b)) * (d * d),   d = s_b / n_b - s_a / n_a,
// and the pair of least cost is merged, the one of lowest rank among equal
// costs, until `target` runs are left. (A cost that overflows, from values
// near the largest doubles, counts as the largest finite double.)
//
// Why not the exact engine's merges: in exact arithmetic Ward's cheapest
// pair on one variable is always a pair of neighbours in the order of the
// means, and this rule is that. The straight scan's pair differs from it
// only where rounding decides, and on columns far from zero against their
// spread (1e6 + N(0,1)) or full of near-ties, the rounding of costs formed
// from uncentred sums of squares lets far more than neighbours compete:
// reproducing its choice means computing every such pair, which grows
// with the square of the column. Centred values keep every cost close to
// its exact value, and ties are settled by position, not by rounding.
//
// Memory: about 28 bytes an object (the sort's keys and positions, reused
// for the runs), and the tree's few nodes.

#include <cstddef>
#include <cstdint>

#include "cluster/one_column/ward_first_bests.hpp"

namespace varscreen::ward_detail {

// A node of the tree over the pairs: the least cost below it and the first
// leaf holding it, side by side so that a match reads one line.
struct LongWardNode {
  double cost;
  int leaf;
};

// Room for a long column of n objects: the sort's scratch (by_value,
// sorting and both keys, n each; lower, higher and next_larger unused), the
// runs' next ranks (n) and the tree's nodes (long_ward_nodes(n)).
struct LongWardTables {
  FirstBestScratch sort;
  int* next;
  LongWardNode* nodes;
};

// Nodes the tree of n objects needs.
std::size_t long_ward_nodes(std::int64_t n);

// The clusters left by the rule above on values[0], values[stride], ...
// (n >= 2 finite values) merged down to `target` (1 <= target): their
// means in cent[0..], ordered by each cluster's smallest position (the
// order in which the exact engine numbers its clusters); returns how many
// (min(n, target)). `values` is read contiguously when stride is 1; any
// other stride is gathered into `gathered` (room for n) first.
int long_ward_centroids(const double* values, std::ptrdiff_t stride, int n, int target,
                        LongWardTables& tables, double* gathered, double* cent);

}  // namespace varscreen::ward_detail
