#pragma once
// The tree over the neighbour pairs of the merges by neighbours
// (ward_adjacent.cpp): which pair comes first in the straight scan's order,
// kept up to date merge by merge.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "cluster/one_column/ward_adjacent.hpp"
#include "cluster/one_column/ward_pair_block.hpp"

namespace varscreen::ward_detail::pair_tree {

inline constexpr int kNoRank = -1;
// The levels of a tree over the blocks of kMaxAdjacentSlots pairs, with
// one spare.
inline constexpr int kTreeDepth = 13;

struct PositionPair {
  int lower;
  int higher;
};

// Two positions in ascending order, by bit operations rather than the
// branch the compilers make of min and max here: which way they lie is as
// good as random.
inline PositionPair ascending(int a, int b) {
  const int swap = (a ^ b) & -static_cast<int>(b < a);
  return {a ^ swap, b ^ swap};
}

// A pair's place in the scan's order among pairs of equal cost: lower
// position, then higher, both below 2^15.
inline std::int32_t key_of(PositionPair pq) {
  return static_cast<std::int32_t>((pq.lower << 15) | pq.higher);
}
inline PositionPair pair_of(std::int32_t key) {
  return {static_cast<int>(key >> 15), static_cast<int>(key & 0x7fff)};
}

// The neighbour pairs, one leaf for each rank in the list (the pair of the
// slot there with its neighbour above; +inf for a rank without one), in
// blocks of kBlock ranks under a tournament: each block entry and each node
// holds the cost, key and leaf of the leaf that comes first under the
// scan's order (smaller cost, or equal cost and smaller key) among those
// below it. The blocks are padded with blocks of +inf to a power of two,
// span, so that every block is as deep in the tree, and block b is node
// span + b; the nodes keep their winner's values, so that a match reads no
// leaf.
class PairTree {
 public:
  struct Nodes {
    double* cost;  // nodes 1..2 * span - 1
    int* key;
    int* leaf;
  };

  static int blocks_for(int leaves) { return (leaves + kBlock - 1) / kBlock; }

  PairTree(int leaves, const double* cost, const std::int32_t* key, Nodes nodes)
      : n_(leaves),
        blocks_(blocks_for(leaves)),
        span_(static_cast<int>(std::bit_ceil(static_cast<unsigned>(blocks_)))),
        depth_(std::countr_zero(static_cast<unsigned>(span_))),
        cost_(cost),
        key_(key),
        nodes_(nodes) {}

  void build() {
    for (int b = 0; b < blocks_; ++b) read_block(b);
    for (int j = span_ + blocks_; j < 2 * span_; ++j) {
      nodes_.cost[j] = kInf;
      nodes_.key[j] = kNoKey;
      nodes_.leaf[j] = n_;
    }
    for (int j = span_ - 1; j >= 1; --j) play(j);
  }

  // After the merge of the pair at leaf k, the first: leaf k and the leaf
  // below it (kNoRank for none) changed, and leaf above, the next, became
  // +inf. k's block is read again. The block of either other leaf, when
  // not k's, keeps its winner unless the winner was that leaf or the leaf
  // below now comes first; it is read again, or given the leaf below,
  // only then. The nodes above the changed blocks are played again once
  // each, level by level, a node after both of its children: the path
  // from k's block changes up to the top anyway, and every path is as
  // long, so the loop runs the same number of times after every merge.
  // Most merges change k's block alone, whose path is climbed on its own.
  void merged(int below, int k, int above) {
    const int middle = k / kBlock;
    read_block(middle);
    const int low = below == kNoRank ? middle : block_after_change_below(below, middle);
    const int high = block_after_change_above(above, middle);
    if (low == high) {
      climb(span_ + middle);
      return;
    }
    replay_three_paths(low, middle, high);
  }

  // After leaf's cost or key changed, no other leaf's having changed.
  void changed(int leaf) {
    const int b = leaf / kBlock;
    read_block(b);
    climb(span_ + b);
  }
  int first() const { return nodes_.leaf[1]; }

  // Calls visit(leaf) for every leaf whose cost is at most `bound`, going
  // down only into nodes and blocks whose winner's cost is; stops at the
  // first visit that returns false, and returns false then.
  template <class Visit>
  bool each_at_most(double bound, Visit visit) const {
    std::array<int, 2 * kTreeDepth> pending;
    int top = 0;
    pending[static_cast<std::size_t>(top++)] = 1;
    while (top > 0) {
      const int j = pending[static_cast<std::size_t>(--top)];
      if (!(nodes_.cost[j] <= bound)) continue;
      if (j >= span_) {
        const int lo = (j - span_) * kBlock;
        const int hi = std::min(lo + kBlock, n_);
        for (int leaf = lo; leaf < hi; ++leaf) {
          if (cost_[leaf] <= bound && !visit(leaf)) return false;
        }
        continue;
      }
      pending[static_cast<std::size_t>(top++)] = 2 * j + 1;
      pending[static_cast<std::size_t>(top++)] = 2 * j;
    }
    return true;
  }

 private:
  // Block b's node: its first leaf (first_of_block).
  void read_block(int b) {
    const int lo = b * kBlock;
    const int leaf = first_of_block(cost_, key_, lo, std::min(lo + kBlock, n_));
    const int j = span_ + b;
    nodes_.cost[j] = cost_[leaf];
    nodes_.key[j] = key_[leaf];
    nodes_.leaf[j] = leaf;
  }

  // The block of leaf `below`, whose pair changed in a merge at block
  // `middle`: brought up to date and returned when it is another block
  // whose winner changes, else `middle`.
  int block_after_change_below(int below, int middle) {
    const int b = below / kBlock;
    if (b == middle) return middle;
    const int j = span_ + b;
    if (nodes_.leaf[j] == below) {
      read_block(b);
      return b;
    }
    if (!comes_first(cost_[below], key_[below], nodes_.cost[j], nodes_.key[j])) return middle;
    nodes_.cost[j] = cost_[below];
    nodes_.key[j] = key_[below];
    nodes_.leaf[j] = below;
    return b;
  }

  // The same for leaf `above`, which became +inf: its block changes only
  // when that leaf was its winner.
  int block_after_change_above(int above, int middle) {
    const int b = above / kBlock;
    if (b == middle || nodes_.leaf[span_ + b] != above) return middle;
    read_block(b);
    return b;
  }

  // Plays the nodes above three changed blocks, level by level, a node
  // after both of its children, each once.
  void replay_three_paths(int low, int middle, int high) {
    int a = span_ + low;
    int b = span_ + middle;
    int c = span_ + high;
    for (int level = 0; level < depth_; ++level) {
      a >>= 1;
      b >>= 1;
      c >>= 1;
      play(a);
      if (b != a) play(b);
      if (c != b) play(c);
    }
  }

  // Whether (cost a, key ka) comes before (b, kb) in the scan's order. The
  // costs are never NaN, so not less is at least.
  static bool comes_first(double a, int ka, double b, int kb) { return (a < b) | (!(b < a) & (ka < kb)); }

  void play(int j) {
    const int left = 2 * j;
    const int right = left + 1;
    const double a = nodes_.cost[left];
    const double b = nodes_.cost[right];
    // The winner by its index, not by a branch, which the compilers would
    // make of a conditional: which side wins is as good as random.
    const bool right_first = comes_first(b, nodes_.key[right], a, nodes_.key[left]);
    const int winner = left + static_cast<int>(right_first);
    nodes_.cost[j] = nodes_.cost[winner];
    nodes_.key[j] = nodes_.key[winner];
    nodes_.leaf[j] = nodes_.leaf[winner];
  }

  // Plays the nodes above node j when no other node below them changed:
  // each match is play's, but the winner so far is carried up in
  // registers and picked by masks, so that the only reads are of the
  // siblings, which no step of the climb writes, and a level does not wait
  // for the store of the one below.
  void climb(int j) {
    double cost = nodes_.cost[j];
    int key = nodes_.key[j];
    int leaf = nodes_.leaf[j];
    for (int level = 0; level < depth_; ++level) {
      const int sibling = j ^ 1;
      const double other_cost = nodes_.cost[sibling];
      const int other_key = nodes_.key[sibling];
      const int other_leaf = nodes_.leaf[sibling];
      const bool on_right = (j & 1) != 0;
      const bool this_first = comes_first(cost, key, other_cost, other_key);
      const bool other_first = comes_first(other_cost, other_key, cost, key);
      // play's right_first, with this path's winner on its side.
      const bool right_first = (on_right & this_first) | (!on_right & other_first);
      const bool other_wins = on_right != right_first;
      const std::uint64_t take = 0 - static_cast<std::uint64_t>(other_wins);
      const auto take32 = static_cast<std::uint32_t>(take);
      cost = std::bit_cast<double>((std::bit_cast<std::uint64_t>(cost) & ~take) |
                                   (std::bit_cast<std::uint64_t>(other_cost) & take));
      key = static_cast<int>((static_cast<std::uint32_t>(key) & ~take32) |
                             (static_cast<std::uint32_t>(other_key) & take32));
      leaf = static_cast<int>((static_cast<std::uint32_t>(leaf) & ~take32) |
                              (static_cast<std::uint32_t>(other_leaf) & take32));
      j >>= 1;
      nodes_.cost[j] = cost;
      nodes_.key[j] = key;
      nodes_.leaf[j] = leaf;
    }
  }

  int n_;
  int blocks_;
  int span_;
  int depth_;
  const double* cost_;
  const std::int32_t* key_;
  Nodes nodes_;
};

}  // namespace varscreen::ward_detail::pair_tree
