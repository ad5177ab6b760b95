// The chance level of each total (doc/chance-level.md derives it). For
// variable q the total is, up to a constant, S = sum over pairs of objects
// {i, j} of c_ij W_ij: c_ij is 1 when q puts i and j together, and W_ij =
// sum over r != q of v_r c^r_ij, with v_r = 2N / d_qr fixed by the
// agreement's denominator (N pairs of objects). Permuting q's labels
// permutes c over the objects; the mean and variance of such a statistic
// are the Mantel-type moments below, which need q's cluster sizes, the
// pairs every two other variables put together in both, and W's row sums.
// No other variable's agreements are taken as independent.

#include "run/chance_level.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "ranking/pair_counts.hpp"
#include "run/parallel_tasks.hpp"
#include "run/seeded_stream.hpp"

namespace varscreen {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The counts that every variable's moments share.
struct SharedCounts {
  std::size_t n = 0;
  std::size_t p = 0;
  const std::int32_t* labels = nullptr;
  // both[r * p + s]: the pairs of objects r and s both put together;
  // both[r * p + r]: the pairs r puts together.
  std::vector<std::int64_t> both;
  // mates[i * p + r]: the objects other than i in i's cluster on r.
  std::vector<std::int32_t> mates;
  // The labels object by object (row-major), each turned into its cell's
  // offset in a row of counts per variable: cells[i * p + r] = r * largest
  // + label - 1. One pass over the objects then counts a variable's cells
  // with every other variable's at once.
  std::size_t largest = 1;  // the largest label of any variable
  std::vector<std::int32_t> cells;

  const std::int32_t* column(std::size_t r) const { return labels + r * n; }
  std::int64_t together(std::size_t r) const { return both[r * p + r]; }
};

SharedCounts shared_counts(const std::int32_t* labels, std::size_t n, std::size_t p, int threads,
                           const std::atomic<bool>* cancel, bool& finished) {
  SharedCounts counts;
  counts.n = n;
  counts.p = p;
  counts.labels = labels;
  counts.both.assign(p * p, 0);
  counts.mates.assign(n * p, 0);
  for (std::size_t k = 0; k < n * p; ++k)
    counts.largest = std::max(counts.largest, static_cast<std::size_t>(labels[k]));
  const std::size_t largest = counts.largest;
  counts.cells.resize(n * p);
  for (std::size_t r = 0; r < p; ++r) {
    const std::int32_t* column = counts.column(r);
    for (std::size_t i = 0; i < n; ++i)
      counts.cells[i * p + r] = static_cast<std::int32_t>(r * largest) + column[i] - 1;
  }
  const auto objects = static_cast<std::int32_t>(n);
  const std::size_t workers = worker_count(threads, p);
  // Per worker: a block of counts per label of r (a row per other
  // variable), zero between tasks, and the pairs found with each other
  // variable.
  const std::size_t block = p * largest;
  std::vector<std::vector<std::int32_t>> tables(workers);
  std::vector<std::vector<std::int64_t>> found(workers);
  finished = run_tasks(p, workers, cancel, [&](std::size_t r, std::size_t worker) {
    const std::int32_t* column = counts.column(r);
    counts.both[r * p + r] = pairs_together(column, 1, objects);
    std::vector<std::int32_t>& table = tables[worker];
    std::vector<std::int64_t>& pairs = found[worker];
    table.resize(largest * block, 0);
    pairs.assign(p, 0);
    // Each object adds the objects already in its cell: the sum is that of
    // c(c - 1)/2 over the cells, in integers, as a pair's own count gives.
    for (std::size_t i = 0; i < n; ++i) {
      std::int32_t* counts_of_label = table.data() + static_cast<std::size_t>(column[i] - 1) * block;
      const std::int32_t* cells = counts.cells.data() + i * p;
      for (std::size_t s = r + 1; s < p; ++s) pairs[s] += counts_of_label[cells[s]]++;
    }
    for (std::size_t s = r + 1; s < p; ++s) counts.both[r * p + s] = pairs[s];
    for (std::size_t label = 0; label < largest; ++label) {
      std::int32_t* row = table.data() + label * block;
      std::fill(row + (r + 1) * largest, row + block, 0);
    }
    std::vector<std::int32_t> sizes(21, 0);
    for (std::size_t i = 0; i < n; ++i) ++sizes[static_cast<std::size_t>(column[i])];
    for (std::size_t i = 0; i < n; ++i)
      counts.mates[i * p + r] = sizes[static_cast<std::size_t>(column[i])] - 1;
  });
  for (std::size_t r = 0; r < p; ++r) {
    for (std::size_t s = 0; s < r; ++s) counts.both[r * p + s] = counts.both[s * p + r];
  }
  return counts;
}

// v_r and the constant c_r of each agreement of q: agreement(q, r) =
// v_r * both(q, r) - c_r. False when some agreement of q is 0/0.
bool agreement_weights(const SharedCounts& counts, std::size_t q, std::vector<double>& weight,
                       std::vector<double>& offset) {
  const double pairs = static_cast<double>(counts.n) * static_cast<double>(counts.n - 1) / 2.0;
  const auto aq = static_cast<double>(counts.together(q));
  weight.assign(counts.p, 0.0);
  offset.assign(counts.p, 0.0);
  for (std::size_t r = 0; r < counts.p; ++r) {
    if (r == q) continue;
    const auto ar = static_cast<double>(counts.together(r));
    const double denominator = pairs * (aq + ar) - 2.0 * aq * ar;
    if (denominator == 0.0) return false;
    weight[r] = 2.0 * pairs / denominator;
    offset[r] = 2.0 * aq * ar / denominator;
  }
  return true;
}

TotalMoments moments_of(const SharedCounts& counts, std::size_t q, const std::vector<double>& weight,
                        const std::vector<double>& offset) {
  using Real = long double;
  const std::size_t n = counts.n;
  const std::size_t p = counts.p;
  const Real objects = static_cast<Real>(n);
  const Real pairs = objects * (objects - 1) / 2;
  const Real aq = static_cast<Real>(counts.together(q));

  // q's co-membership: sums over ordered pairs of c, of c^2, of row sums^2.
  const Real a1 = 2 * aq;
  const Real a2 = 2 * aq;
  Real a3 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Real mates = counts.mates[i * p + q];
    a3 += mates * mates;
  }
  // W's: the same three sums.
  Real b1 = 0;
  Real b2 = 0;
  Real mean = 0;
  for (std::size_t r = 0; r < p; ++r) {
    if (r == q) continue;
    const Real ar = static_cast<Real>(counts.together(r));
    b1 += 2 * static_cast<Real>(weight[r]) * ar;
    mean += static_cast<Real>(weight[r]) * (aq * ar / pairs) - static_cast<Real>(offset[r]);
    // The inner sum in double: this p^2 loop per variable is the moments'
    // largest cost, and each term is far from the double's limits.
    double row = 0.0;
    for (std::size_t s = 0; s < p; ++s) {
      if (s != q) row += weight[s] * static_cast<double>(counts.both[r * p + s]);
    }
    b2 += 2 * static_cast<Real>(weight[r]) * static_cast<Real>(row);
  }
  // W's row sums, each added in increasing r and their squares in
  // increasing i, four rows at a time: the four sums are independent, so
  // they need not wait for each other's additions.
  std::vector<Real> weights(p, 0);
  for (std::size_t r = 0; r < p; ++r) weights[r] = static_cast<Real>(weight[r]);
  const std::int32_t* mates = counts.mates.data();
  Real b3 = 0;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const std::int32_t* first = mates + i * p;
    Real rows[4] = {0, 0, 0, 0};
    for (std::size_t r = 0; r < p; ++r) {
      if (r == q) continue;
      for (std::size_t k = 0; k < 4; ++k) rows[k] += weights[r] * static_cast<Real>(first[k * p + r]);
    }
    for (const Real row : rows) b3 += row * row;
  }
  for (; i < n; ++i) {
    Real row = 0;
    for (std::size_t r = 0; r < p; ++r) {
      if (r != q) row += weights[r] * static_cast<Real>(mates[i * p + r]);
    }
    b3 += row * row;
  }
  // Ordered pairs (i, j), (k, l): the same pair (2 ways), one object shared
  // (4 ways), or four distinct objects.
  const Real n2 = objects * (objects - 1);
  const Real n3 = n2 * (objects - 2);
  const Real n4 = n3 * (objects - 3);
  Real second = 2 * a2 * b2 / n2;
  if (n3 > 0) second += 4 * (a3 - a2) * (b3 - b2) / n3;
  if (n4 > 0) second += (a1 * a1 + 2 * a2 - 4 * a3) * (b1 * b1 + 2 * b2 - 4 * b3) / n4;
  const Real first = a1 * b1 / n2;
  // The total is half the statistic over ordered pairs, plus a constant.
  const Real variance = std::max<Real>((second - first * first) / 4, 0);
  return {static_cast<double>(mean), static_cast<double>(variance)};
}

double upper_normal_tail(double z) {
  return 0.5 * std::erfc(z / std::sqrt(2.0));
}

struct PermutationTail {
  double p_value = kNaN;
  std::int64_t drawn = 0;
  bool stopped_early = false;  // by the exceedances, before the last shuffle
};

// The draws of a shuffle, object by object, without division.
std::vector<FixedBound> shuffle_bounds(std::size_t n) {
  std::vector<FixedBound> bounds;
  bounds.reserve(n);
  for (std::size_t i = 0; i < n; ++i) bounds.emplace_back(i + 1);
  return bounds;
}

// The sequential permutation p-value of q (Besag and Clifford): shuffles
// until kExceedancesToStop shuffled sums reach the observed one (p = h / L
// after L shuffles), else all `shuffles` of them (p = (1 + G) / (1 +
// shuffles), G the sums that reached it). `shuffles` must be fixed before
// the data are seen for the p-value to be valid.
PermutationTail permutation_tail(const SharedCounts& counts, const std::vector<FixedBound>& bounds,
                                 std::size_t q, const std::vector<double>& weight, std::int64_t shuffles,
                                 std::uint64_t seed) {
  const std::size_t n = counts.n;
  const std::size_t p = counts.p;
  double observed = 0.0;
  double scale = 0.0;
  for (std::size_t r = 0; r < p; ++r) {
    if (r == q) continue;
    observed += weight[r] * static_cast<double>(counts.both[q * p + r]);
    scale += weight[r] * static_cast<double>(counts.together(r));
  }
  // Sums that are equal in exact arithmetic may differ in their last bits.
  const double threshold = observed - 1.0e-10 * scale;
  // The counts in one block per label of q's, and in it one row per other
  // variable: an object's increments all fall in one block. q's labels are
  // the offsets of their blocks.
  const std::size_t block = p * counts.largest;
  std::vector<std::int32_t> permuted(n);
  for (std::size_t i = 0; i < n; ++i)
    permuted[i] = (counts.column(q)[i] - 1) * static_cast<std::int32_t>(block);
  std::vector<std::int32_t> tables(counts.largest * block, 0);
  // together[r]: the pairs of objects that r and q's shuffled labels both
  // put together. Each object adds the objects already in its cell, so the
  // sum is that of c(c - 1)/2 over the cells, as integers: exact in any order.
  std::vector<std::int64_t> together(p, 0);
  SeededStream stream(seed, kPermutationStreams, q);
  PermutationTail tail;
  std::int64_t reached = 0;
  for (std::int64_t draw = 1; draw <= shuffles; ++draw) {
    for (std::size_t i = n - 1; i > 0; --i) std::swap(permuted[i], permuted[stream.below(bounds[i])]);
    std::fill(together.begin(), together.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      std::int32_t* counts_of_label = tables.data() + permuted[i];
      const std::int32_t* cells = counts.cells.data() + i * p;
      // q's own row is counted too and ignored: a branch would cost more.
      for (std::size_t r = 0; r < p; ++r) together[r] += counts_of_label[cells[r]]++;
    }
    std::fill(tables.begin(), tables.end(), 0);
    // Weighted and added in increasing r, as the observed sum.
    double sum = 0.0;
    for (std::size_t r = 0; r < p; ++r) {
      if (r != q) sum += weight[r] * static_cast<double>(together[r]);
    }
    if (sum >= threshold) ++reached;
    tail.drawn = draw;
    if (reached == kExceedancesToStop) {
      tail.p_value = static_cast<double>(reached) / static_cast<double>(draw);
      tail.stopped_early = draw < shuffles;
      return tail;
    }
  }
  tail.p_value = static_cast<double>(1 + reached) / static_cast<double>(1 + shuffles);
  return tail;
}

double harmonic(std::size_t m) {
  double sum = 0.0;
  for (std::size_t i = 1; i <= m; ++i) sum += 1.0 / static_cast<double>(i);
  return sum;
}

}  // namespace

std::vector<TotalMoments> total_moments(const std::int32_t* labels, std::size_t n, std::size_t p,
                                        int threads) {
  bool finished = true;
  const SharedCounts counts = shared_counts(labels, n, p, threads, nullptr, finished);
  std::vector<TotalMoments> moments(p, {kNaN, kNaN});
  std::vector<double> weight;
  std::vector<double> offset;
  for (std::size_t q = 0; q < p; ++q) {
    if (agreement_weights(counts, q, weight, offset)) moments[q] = moments_of(counts, q, weight, offset);
  }
  return moments;
}

std::vector<double> adjust_by_yekutieli(const std::vector<double>& p_values) {
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < p_values.size(); ++k) {
    if (!std::isnan(p_values[k])) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return p_values[a] < p_values[b]; });
  const std::size_t m = order.size();
  const double factor = static_cast<double>(m) * harmonic(m);
  std::vector<double> adjusted(p_values.size(), kNaN);
  double smallest = 1.0;
  for (std::size_t rank = m; rank >= 1; --rank) {
    const std::size_t k = order[rank - 1];
    smallest = std::min(smallest, factor * p_values[k] / static_cast<double>(rank));
    adjusted[k] = smallest;
  }
  return adjusted;
}

std::int64_t automatic_permutations(std::size_t p, double level) {
  const double needed = std::ceil(2.0 * static_cast<double>(p) * harmonic(p) / level);
  return std::max<std::int64_t>(999, static_cast<std::int64_t>(needed));
}

ChanceLevel chance_level(const std::int32_t* labels, std::size_t n, std::size_t p,
                         const std::vector<double>& totals, const ChanceSettings& settings) {
  ChanceLevel result;
  result.mean.assign(p, kNaN);
  result.sd.assign(p, kNaN);
  result.z.assign(p, kNaN);
  result.p_values.assign(p, kNaN);
  bool finished = true;
  const SharedCounts counts = shared_counts(labels, n, p, settings.threads, settings.cancel, finished);
  if (!finished) {
    result.cancelled = true;
    return result;
  }
  // Each variable may draw its share of the budget. The shuffles a
  // variable may draw depend on n, p and the budget only, never on the
  // data, as the permutation p-value's validity needs.
  const double visits =
      static_cast<double>(p) * static_cast<double>(n) * static_cast<double>(p > 1 ? p - 1 : 1);
  const auto cap = static_cast<std::int64_t>(std::min(settings.budget / visits, 1.0e15));
  const std::int64_t shuffles = std::min(cap, settings.permutations);
  result.shuffles = shuffles;
  const bool permute = settings.permutations > 0;
  const std::vector<FixedBound> bounds =
      permute && shuffles > 0 ? shuffle_bounds(n) : std::vector<FixedBound>{};
  std::vector<std::int64_t> drawn(p, 0);
  std::vector<char> limited(p, 0);
  finished =
      run_tasks(p, worker_count(settings.threads, p), settings.cancel, [&](std::size_t q, std::size_t) {
        std::vector<double> weight;
        std::vector<double> offset;
        if (std::isnan(totals[q]) || !agreement_weights(counts, q, weight, offset)) return;
        const TotalMoments moments = moments_of(counts, q, weight, offset);
        result.mean[q] = moments.mean;
        result.sd[q] = std::sqrt(moments.variance);
        // A total that cannot move is at its mean: no evidence either way.
        result.z[q] = result.sd[q] > 0.0 ? (totals[q] - moments.mean) / result.sd[q] : 0.0;
        if (result.sd[q] == 0.0) {
          result.p_values[q] = 1.0;
          return;
        }
        if (!permute) {
          result.p_values[q] = upper_normal_tail(result.z[q]);
          return;
        }
        // Cantelli's inequality bounds the exact permutation p-value by
        // 1 / (1 + z^2). Where that is already below the smallest p-value
        // the allowed shuffles could give, it is taken (it errs on the safe
        // side) and none are drawn: far above chance they would all fall
        // short. The mean and sd do not move when q's labels are shuffled,
        // so this switch is a fixed threshold on the total.
        const double z = result.z[q] * (1.0 - 1.0e-9);
        if (z > 0.0 && 1.0 / (1.0 + z * z) <= 1.0 / (1.0 + static_cast<double>(shuffles))) {
          result.p_values[q] = 1.0 / (1.0 + z * z);
          // The asked shuffles would have been drawn had the budget allowed.
          limited[q] = shuffles < settings.permutations &&
                               1.0 / (1.0 + z * z) > 1.0 / (1.0 + static_cast<double>(settings.permutations))
                           ? 1
                           : 0;
          return;
        }
        const PermutationTail tail = permutation_tail(counts, bounds, q, weight, shuffles, settings.seed);
        drawn[q] = tail.drawn;
        result.p_values[q] = tail.p_value;
        limited[q] = shuffles < settings.permutations && !tail.stopped_early ? 1 : 0;
      });
  if (!finished) {
    result.cancelled = true;
    return result;
  }
  for (std::size_t q = 0; q < p; ++q) {
    result.permutations = std::max(result.permutations, drawn[q]);
    if (limited[q] != 0) result.limited_by_budget.push_back(static_cast<std::int64_t>(q));
  }
  result.p_adjusted = adjust_by_yekutieli(result.p_values);
  return result;
}

}  // namespace varscreen
