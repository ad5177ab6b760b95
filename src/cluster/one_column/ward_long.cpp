// The long-column rule of ward_long.hpp: a sort, then merges of
// neighbouring runs chosen through a tournament over blocks of pairs.

#include "cluster/one_column/ward_long.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "cluster/one_column/ward_value_sort.hpp"
#include "core/capacities.hpp"

namespace varscreen::ward_detail {

namespace {

constexpr int kNone = -1;
// The cost of a rank with no pair; every pair's cost is below it.
constexpr double kNoPair = std::numeric_limits<double>::infinity();
constexpr double kLargestCost = std::numeric_limits<double>::max();
// Pairs read together at the bottom of the tree.
constexpr int kLeavesPerBlock = 32;

std::int64_t blocks_of(std::int64_t n) {
  return (n + kLeavesPerBlock - 1) / kLeavesPerBlock;
}

// A double kept in an array of 64-bit words (the sort's keys, reused).
double get(const std::uint64_t* words, int i) {
  return std::bit_cast<double>(words[i]);
}
void put(std::uint64_t* words, int i, double x) {
  words[i] = std::bit_cast<std::uint64_t>(x);
}

// The value whose sort key (ward_value_sort.cpp) is `key`.
double value_of_key(std::uint64_t key) {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  return std::bit_cast<double>((key & kTop) != 0 ? key & ~kTop : ~key);
}

// The pairs of neighbouring runs, one leaf a rank (the pair of the run
// that starts there with the next run; kNoPair for a rank that starts no
// run or whose run is the last), under a tournament whose every node holds
// the first leaf of least cost below it. The blocks of leaves are padded
// to a power of two, so that every path to the top is as long.
class PairTournament {
 public:
  PairTournament(int leaves, const std::uint64_t* cost, LongWardNode* nodes)
      : leaves_(leaves),
        span_(static_cast<int>(std::bit_ceil(static_cast<std::uint64_t>(blocks_of(leaves))))),
        depth_(std::countr_zero(static_cast<unsigned>(span_))),
        cost_(cost),
        nodes_(nodes) {}

  void build() {
    for (int j = span_; j < 2 * span_; ++j) read_block(j - span_);
    for (int j = span_ - 1; j >= 1; --j) play(j);
  }

  // After the costs of the leaves a <= b <= c changed (neighbours in the
  // list of runs, so mostly in one block): their blocks are read again and
  // the nodes above them played again, each once, level by level.
  void changed(int a, int b, int c) {
    int ja = span_ + a / kLeavesPerBlock;
    int jb = span_ + b / kLeavesPerBlock;
    int jc = span_ + c / kLeavesPerBlock;
    read_block(ja - span_);
    if (jb != ja) read_block(jb - span_);
    if (jc != jb) read_block(jc - span_);
    for (int level = 0; level < depth_; ++level) {
      ja >>= 1;
      jb >>= 1;
      jc >>= 1;
      play(ja);
      if (jb != ja) play(jb);
      if (jc != jb) play(jc);
    }
  }

  // The first leaf of least cost (some leaf holds a pair while two runs
  // are left).
  int first() const { return nodes_[1].leaf; }

 private:
  // The least cost of the block (in any order: the costs are never NaN),
  // then the first leaf holding it.
  void read_block(int b) {
    const int lo = b * kLeavesPerBlock;
    const int hi = std::min(lo + kLeavesPerBlock, leaves_);
    double least = kNoPair;
    for (int leaf = lo; leaf < hi; ++leaf) {
      const double c = get(cost_, leaf);
      least = c < least ? c : least;
    }
    int at = lo;
    while (at < hi && get(cost_, at) != least) ++at;
    nodes_[span_ + b] = {least, at};
  }

  // The left child holds lower leaves, so it keeps an equal cost. The
  // winner is taken by its index rather than by a branch: which side wins
  // is as good as random.
  void play(int j) {
    const int left = 2 * j;
    nodes_[j] = nodes_[left + static_cast<int>(nodes_[left + 1].cost < nodes_[left].cost)];
  }

  int leaves_;
  int span_;
  int depth_;
  const std::uint64_t* cost_;
  LongWardNode* nodes_;
};

// The runs by their first rank: the centred sum, the smallest position,
// the first ranks of the runs below and above (kNone below the first,
// n above the last), and the cost of each run with the next.
class Runs {
 public:
  Runs(int n, std::uint64_t* sum, int* smallest, int* lower, int* next, std::uint64_t* cost)
      : n_(n), sum_(sum), smallest_(smallest), lower_(lower), next_(next), cost_(cost) {}

  double count(int k) const { return static_cast<double>(next_[k] - k); }
  double mean(int k) const { return get(sum_, k) / count(k); }
  int next(int k) const { return next_[k]; }
  int lower(int k) const { return lower_[k]; }
  int smallest(int k) const { return smallest_[k]; }

  void set_cost(int k) {
    const int r = next_[k];
    if (r >= n_) {
      put(cost_, k, kNoPair);
      return;
    }
    const double na = count(k);
    const double nb = count(r);
    const double d = get(sum_, r) / nb - get(sum_, k) / na;
    const double cost = ((na * nb) / (na + nb)) * (d * d);
    // Sums that overflow make a cost of +inf or NaN: such pairs count as
    // the largest cost, so that the order stays total.
    put(cost_, k, cost <= kLargestCost ? cost : kLargestCost);
  }

  // Merges the run at k with the next one.
  void merge(int k) {
    const int r = next_[k];
    put(sum_, k, get(sum_, k) + get(sum_, r));
    smallest_[k] = std::min(smallest_[k], smallest_[r]);
    const int above = next_[r];
    next_[k] = above;
    if (above < n_) lower_[above] = k;
    put(cost_, r, kNoPair);
  }

 private:
  int n_;
  std::uint64_t* sum_;
  int* smallest_;
  int* lower_;
  int* next_;
  std::uint64_t* cost_;
};

}  // namespace

std::size_t long_ward_nodes(std::int64_t n) {
  return 2 * std::bit_ceil(static_cast<std::uint64_t>(std::max<std::int64_t>(blocks_of(n), 1)));
}

int long_ward_centroids(const double* values, std::ptrdiff_t stride, int n, int target,
                        LongWardTables& tables, double* gathered, double* cent) {
  assert(n >= 2 && target >= 1 && target <= kMaxClusters);
  const double* t = values;
  if (stride != 1) {
    for (int p = 0; p < n; ++p) gathered[p] = values[p * stride];
    t = gathered;
  }
  // The sort leaves the positions in by_value or sorting, with the keys in
  // the keys array paired with it; the other two are free from then on.
  FirstBestScratch& sort = tables.sort;
  const bool in_first = sort_by_value(t, n, sort) == sort.by_value;
  int* smallest = in_first ? sort.by_value : sort.sorting;
  std::uint64_t* sum = in_first ? sort.keys[0] : sort.keys[1];
  std::uint64_t* cost = in_first ? sort.keys[1] : sort.keys[0];
  int* lower = in_first ? sort.sorting : sort.by_value;

  const double centre = value_of_key(sum[n / 2]);
  for (int k = 0; k < n; ++k) {
    put(sum, k, value_of_key(sum[k]) - centre);
    lower[k] = k - 1;
    tables.next[k] = k + 1;
  }
  Runs runs(n, sum, smallest, lower, tables.next, cost);
  for (int k = 0; k < n; ++k) runs.set_cost(k);
  PairTournament tournament(n, cost, tables.nodes);
  tournament.build();

  for (int left = n; left > target; --left) {
    const int k = tournament.first();
    const int below = runs.lower(k);
    const int merged_away = runs.next(k);
    runs.merge(k);
    runs.set_cost(k);
    if (below != kNone) runs.set_cost(below);
    tournament.changed(below == kNone ? k : below, k, merged_away);
  }

  // The clusters in order of their smallest positions.
  std::array<std::pair<int, double>, kMaxClusters> found{};
  int clusters = 0;
  for (int k = 0; k < n && clusters < kMaxClusters; k = runs.next(k)) {
    found[static_cast<std::size_t>(clusters++)] = {runs.smallest(k), centre + runs.mean(k)};
  }
  std::sort(found.begin(), found.begin() + clusters);
  for (int c = 0; c < clusters; ++c) cent[c] = found[static_cast<std::size_t>(c)].second;
  return clusters;
}

}  // namespace varscreen::ward_detail
