#include "run/scale_facts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "run/copy_and_scale_warnings.hpp"

namespace varscreen {

namespace {

// Whether working object i is nearer another non-empty cluster's mean
// than its own by at most the margin. `order` holds the clusters whose
// means are numbers, by mean; place[c] is c's place in it.
bool undecided_object(double x, std::size_t own, const std::vector<double>& mean,
                      const std::vector<std::size_t>& order, const std::vector<std::size_t>& place) {
  const auto distance_to = [](double value, double m) { return (value - m) * (value - m); };
  const double own_distance = distance_to(x, mean[own]);
  if (std::isnan(own_distance)) return false;
  // The rounded distance never shrinks as a mean lies further from x on
  // either side. The means beyond the own one, away from x, are then no
  // nearer; towards x, the next mean is no further than the own one
  // unless it lies past x, and then so do all beyond it. So when neither
  // neighbour of the own mean in the order is as near as it, no mean is
  // nearer (the usual case, two distances an object).
  const std::size_t at = place[own];
  const bool neighbour_as_near =
      (at > 0 && distance_to(x, mean[order[at - 1]]) <= own_distance) ||
      (at + 1 < order.size() && distance_to(x, mean[order[at + 1]]) <= own_distance);
  if (!neighbour_as_near) return false;
  // Of the clusters nearer than its own, the least near: a difference of
  // distances within the margin is there if anywhere, as a rounded
  // difference never grows when what is taken away grows.
  double nearer = -1.0;
  for (std::size_t c = 1; c < mean.size(); ++c) {
    const double distance = distance_to(x, mean[c]);
    nearer = distance < own_distance && distance > nearer ? distance : nearer;
  }
  return nearer >= 0.0 && own_distance - nearer <= kRelocationMargin;
}

std::vector<std::size_t> undecided_objects(const double* values, const std::int32_t* labels, std::size_t n,
                                           std::size_t clusters) {
  std::vector<double> sum(clusters + 1, 0.0);
  std::vector<std::size_t> size(clusters + 1, 0);
  const auto cluster_of = [&](std::size_t i) {
    const std::int32_t label = labels[i];
    return label < 1 || static_cast<std::size_t>(label) > clusters ? std::size_t{0}
                                                                   : static_cast<std::size_t>(label);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t c = cluster_of(i);
    if (c == 0) continue;
    sum[c] += values[i];
    size[c] += 1;
  }
  // Each mean is the same quotient wherever it is used, so it is computed
  // once. An empty cluster's mean is NaN, whose distances compare false,
  // and the object's own cluster is never nearer than itself.
  std::vector<double> mean(clusters + 1, std::numeric_limits<double>::quiet_NaN());
  std::vector<std::size_t> order;
  for (std::size_t c = 1; c <= clusters; ++c) {
    if (size[c] > 0) mean[c] = sum[c] / static_cast<double>(size[c]);
    if (!std::isnan(mean[c])) order.push_back(c);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return mean[a] < mean[b]; });
  std::vector<std::size_t> place(clusters + 1, 0);
  for (std::size_t at = 0; at < order.size(); ++at) place[order[at]] = at;
  std::vector<std::size_t> undecided;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t own = cluster_of(i);
    if (own == 0 || size[own] == 0) continue;
    if (undecided_object(values[i], own, mean, order, place)) undecided.push_back(i);
  }
  return undecided;
}

}  // namespace

ScaleFacts scale_facts(const double* values, const std::int32_t* labels, std::size_t n,
                       std::int32_t clusters) {
  ScaleFacts facts;
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = values[i];
    if (!std::isfinite(x)) continue;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  if (low > high) return facts;
  const double range = high - low;
  const double squared = range * range;
  // Ward's largest merge cost, that of two halves of the objects at either
  // end, is n / 4 times the squared range.
  facts.large_values = !std::isfinite(squared * static_cast<double>(n));
  // A constant variable is warned about as such.
  if (range > 0 && squared < 1e4 * kRelocationMargin) {
    facts.small_values = true;
    return facts;
  }
  if (clusters >= 1)
    facts.undecided = undecided_objects(values, labels, n, static_cast<std::size_t>(clusters));
  return facts;
}

std::vector<Warning> scale_warnings(const std::vector<ScaleFacts>& facts,
                                    const std::vector<std::int64_t>& variables,
                                    const std::vector<std::int64_t>& working_rows) {
  std::vector<std::int64_t> small;
  std::vector<std::int64_t> decided;
  std::vector<std::int64_t> large;
  std::vector<bool> row_decided(working_rows.size(), false);
  for (std::size_t k = 0; k < facts.size(); ++k) {
    if (facts[k].small_values) small.push_back(variables[k]);
    if (facts[k].large_values) large.push_back(variables[k]);
    if (!facts[k].undecided.empty()) decided.push_back(variables[k]);
    for (const std::size_t i : facts[k].undecided) row_decided[i] = true;
  }
  std::vector<std::int64_t> rows;
  for (std::size_t i = 0; i < working_rows.size(); ++i) {
    if (row_decided[i]) rows.push_back(working_rows[i]);
  }
  std::sort(rows.begin(), rows.end());
  std::vector<Warning> warnings;
  if (!small.empty()) warnings.push_back(small_values_warning(small));
  if (!decided.empty()) warnings.push_back(margin_decided_warning(decided, rows));
  if (!large.empty()) warnings.push_back(large_values_warning(large));
  return warnings;
}

}  // namespace varscreen
