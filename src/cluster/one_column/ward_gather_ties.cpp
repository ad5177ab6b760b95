// Why the merges among copies of a value are the scan's, bit for bit:
//
// Group the objects by value. Within a group every single object has the
// same sum, ssq, ess (+0) and count (zeros of both signs differ in the
// sign of their sum, which no cost among zeros sees: every ssq, square and
// ess there is +0, and so is every cost), so every pair of two single
// objects of a group costs the same, and a slot holding several copies (a
// gathered slot) costs the same with every single object of its group:
// the two orders of the pair differ only in where the single object's
// ess, +0, is subtracted, and subtracting +0 changes no result.
// So the first pair in the scan's order (cost, then lower slot, then
// higher) among a group's pairs is among: its two first single objects;
// each gathered slot with the first single object; each two gathered
// slots. Those costs are computed as the scan computes them, and a
// tournament tree over the groups gives the first of all.
//
// Pairs across groups cost more than every such pair: a slot of k <= 2^15
// copies of v has a sum within k^2 2^-53 |v| of kv, so its exact mean lies
// within 2^-38 |v| of v; two slots of distinct values v < v' therefore
// have exact means at least D = (v' - v) - 2^-37 M apart (M the largest
// |value|), and cost at least D^2/2 - E (the bound of
// ward_mean_order.cpp, E = 2^-47 S + 2^-1000 with S bounding every ssq: a
// slot's ssq is a rounded sum of some of the objects' squares, below
// their rounded total times 1 + 2^-20). With L that lower bound over the
// closest two values, every merge made here has a cost below L, so no
// pair across groups comes first; a cost of L or more stops the gathering
// (refused). The gathering is tried only when L is well above E, which the
// costs within a group, near zero, do not then reach.
//
// Each group is held as its single objects, in ascending position (the
// stable sort keeps copies in position order, and a merge only ever takes
// the first one or two of them) and its gathered slots, a short list
// (each merge keeps the lower position, where the merged sums go).
// Recomputing a group's first pair costs the square of its gathered
// slots; past kMostGathered of them the gathering is refused rather than
// left to grow.

#include "cluster/one_column/ward_gather_ties.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cluster/kernels/ward_bounds.hpp"
#include "cluster/kernels/ward_cost_bodies.hpp"
#include "cluster/one_column/ward_adjacent.hpp"
#include "cluster/one_column/ward_merge.hpp"
#include "cluster/one_column/ward_pair_tree.hpp"

namespace varscreen::ward_detail {

namespace {

using pair_tree::ascending;
using pair_tree::key_of;
using pair_tree::kInf;
using pair_tree::kNoKey;
using pair_tree::pair_of;
using pair_tree::PairTree;
using pair_tree::PositionPair;

constexpr int kNoPosition = -1;
constexpr int kMostGathered = 48;

struct Group {
  int first_single;        // rank in the order of values
  int end;                 // one past its last rank
  int gathered = 0;        // how many gathered slots
  int head = kNoPosition;  // first gathered slot's position
};

// The lower bound L of every pair across groups (see the top of the file)
// and E, from the closest two distinct values.
struct Separation {
  double across;
  double slack;
};

Separation separation(const ValueOrder& order, const double* t, const double* ssq, int n) {
  double closest = kInf;
  double squares = 0.0;
  for (int k = 0; k < n; ++k) squares = squares + ssq[k];
  for (int k = 1; k < n; ++k) {
    const double a = t[order.by_value[k - 1]];
    const double b = t[order.by_value[k]];
    if (a == b) continue;
    const double gap = b - a;
    closest = gap < closest ? gap : closest;
  }
  const double e = squares * (1.0 + 0x1p-20) * (2.0 * kCostSlack) + kCostTiny;
  if (closest == kInf) return {kInf, e};  // one value only
  const double d = closest * (1.0 - 0x1p-50) - order.largest * 0x1p-36;
  if (!(d > 0.0)) return {-kInf, e};
  const double across = (d * d * 0.5) * (1.0 - 0x1p-40) - e * (1.0 + 0x1p-40) - kCostTiny;
  return {across, e};
}

class Gathering {
 public:
  Gathering(const ValueOrder& order, int nvar, WardTables& st)
      : order_(order),
        st_(st),
        nvar_(nvar),
        in_{st.live_t[0], st.ssq, st.ess, st.count},
        next_(static_cast<std::size_t>(st.npos), kNoPosition) {
    const double* t = st.live_t[0];
    for (int k = 0; k < st.npos;) {
      int end = k + 1;
      const double value = t[order.by_value[k]];
      while (end < st.npos && t[order.by_value[end]] == value) ++end;
      groups_.push_back({k, end});
      k = end;
    }
    const auto ngroups = groups_.size();
    cost_.assign(ngroups, kInf);
    key_.assign(ngroups, kNoKey);
    const int leaves = static_cast<int>(ngroups);
    const auto nodes = 2 * std::bit_ceil(static_cast<std::size_t>(PairTree::blocks_for(leaves)));
    node_cost_.resize(nodes);
    node_key_.resize(nodes);
    node_leaf_.resize(nodes);
    tree_ =
        PairTree(leaves, cost_.data(), key_.data(), {node_cost_.data(), node_key_.data(), node_leaf_.data()});
    for (int g = 0; g < leaves; ++g) settle(g);
    tree_.build();
  }

  // Merges until `target` clusters are left or every value has one slot;
  // false when a merge could not be shown to be the scan's.
  bool run(double across, int target, int& nleft) {
    while (nleft > target) {
      const int g = tree_.first();
      const double cost = cost_[static_cast<std::size_t>(g)];
      if (cost == kInf) return true;
      if (!(cost < across)) return false;
      merge(g, pair_of(key_[static_cast<std::size_t>(g)]));
      nleft = nleft - 1;
      if (groups_[static_cast<std::size_t>(g)].gathered > kMostGathered) return false;
      settle(g);
      tree_.changed(g);
    }
    return true;
  }

 private:
  int single(const Group& group, int i) const { return order_.by_value[group.first_single + i]; }
  int singles(const Group& group) const { return group.end - group.first_single; }

  void merge(int g, PositionPair pq) {
    Group& group = groups_[static_cast<std::size_t>(g)];
    merge_sums(st_, pq.lower, pq.higher, nvar_);
    // A single object merged is always the group's first one or two.
    int taken = 0;
    while (taken < 2 && taken < singles(group) &&
           (single(group, taken) == pq.lower || single(group, taken) == pq.higher))
      ++taken;
    const bool lower_was_single = taken > 0 && single(group, 0) == pq.lower;
    group.first_single += taken;
    // The higher slot is gone; when it was gathered, from the list.
    if (taken < 2) unlink(group, pq.higher);
    // A single object that took the merge is gathered now.
    if (lower_was_single) {
      next_[static_cast<std::size_t>(pq.lower)] = group.head;
      group.head = pq.lower;
      ++group.gathered;
    }
  }

  void unlink(Group& group, int p) {
    int* at = &group.head;
    while (*at != kNoPosition && *at != p) at = &next_[static_cast<std::size_t>(*at)];
    if (*at == kNoPosition) return;
    *at = next_[static_cast<std::size_t>(p)];
    --group.gathered;
  }

  // Group g's first pair in the scan's order, into its leaf.
  void settle(int g) {
    const Group& group = groups_[static_cast<std::size_t>(g)];
    double best = kInf;
    std::int32_t best_key = kNoKey;
    const auto consider = [&](PositionPair pq) {
      const double c = body::row_cost<false>(in_, pq.lower, pq.higher);
      const std::int32_t key = key_of(pq);
      if (c < best || (c == best && key < best_key)) {
        best = c;
        best_key = key;
      }
    };
    const int nsingles = singles(group);
    if (nsingles >= 2) consider({single(group, 0), single(group, 1)});
    for (int a = group.head; a != kNoPosition; a = next_[static_cast<std::size_t>(a)]) {
      if (nsingles >= 1) consider(ascending(a, single(group, 0)));
      for (int b = next_[static_cast<std::size_t>(a)]; b != kNoPosition;
           b = next_[static_cast<std::size_t>(b)])
        consider(ascending(a, b));
    }
    cost_[static_cast<std::size_t>(g)] = best;
    key_[static_cast<std::size_t>(g)] = best_key;
  }

  const ValueOrder& order_;
  WardTables& st_;
  int nvar_;
  CostInputs in_;
  std::vector<Group> groups_;
  std::vector<int> next_;  // the next gathered slot of the same group, by position
  std::vector<double> cost_;
  std::vector<std::int32_t> key_;
  std::vector<double> node_cost_;
  std::vector<int> node_key_;
  std::vector<int> node_leaf_;
  PairTree tree_{0, nullptr, nullptr, {}};
};

}  // namespace

GatheredTies gather_ties(const ValueOrder& order, int nvar, int target, WardTables& st) {
  GatheredTies result;
  result.nleft = st.npos;
  const Separation apart = separation(order, st.live_t[0], st.ssq, st.npos);
  if (!(apart.across > 4.0 * apart.slack)) return result;
  result.tried = true;
  Gathering gathering(order, nvar, st);
  result.refused = !gathering.run(apart.across, target, result.nleft);
  return result;
}

}  // namespace varscreen::ward_detail
