#include "explain/report/margin_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

namespace {

std::string variable_list(const std::vector<std::int64_t>& numbers) {
  constexpr std::size_t kShown = 10;
  std::string text;
  for (std::size_t k = 0; k < numbers.size() && k < kShown; ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(numbers[k]);
  }
  if (numbers.size() > kShown) text += " and " + std::to_string(numbers.size() - kShown) + " more";
  return text;
}

struct Spread {
  double low = INFINITY;
  double high = -INFINITY;
};

// Whether an object is nearer another non-empty cluster's mean than its
// own by less than the margin, on variable k.
bool any_undecided_object(const Explanation& e, std::size_t k) {
  const std::size_t n = e.working();
  const auto clusters = static_cast<std::size_t>(e.clusters);
  const std::int32_t* const labels = e.result.labels.data() + k * n;
  const double* const values = e.working_values.data() + k * n;
  std::vector<double> sum(clusters + 1, 0.0);
  std::vector<std::size_t> size(clusters + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto label = static_cast<std::size_t>(labels[i]);
    if (label < 1 || label > clusters) continue;
    sum[label] += values[i];
    size[label] += 1;
  }
  // Each mean is the same quotient wherever it is used, so it is computed
  // once. An empty cluster's mean is NaN, whose distances compare false,
  // and the object's own cluster is never nearer than itself.
  std::vector<double> mean(clusters + 1, std::numeric_limits<double>::quiet_NaN());
  std::vector<std::size_t> order;  // the clusters whose means are numbers, by mean
  for (std::size_t c = 1; c <= clusters; ++c) {
    if (size[c] > 0) mean[c] = sum[c] / static_cast<double>(size[c]);
    if (!std::isnan(mean[c])) order.push_back(c);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return mean[a] < mean[b]; });
  std::vector<std::size_t> place(clusters + 1, 0);  // of each cluster in `order`
  for (std::size_t at = 0; at < order.size(); ++at) place[order[at]] = at;
  const auto distance_to = [](double x, double m) { return (x - m) * (x - m); };
  for (std::size_t i = 0; i < n; ++i) {
    const auto own = static_cast<std::size_t>(labels[i]);
    if (own < 1 || own > clusters || size[own] == 0) continue;
    const double x = values[i];
    const double own_distance = distance_to(x, mean[own]);
    if (std::isnan(own_distance)) continue;
    // The rounded distance never shrinks as a mean lies further from x on
    // either side. The means beyond the own one, away from x, are then no
    // nearer; towards x, the next mean is no further than the own one
    // unless it lies past x, and then so do all beyond it. So when
    // neither neighbour of the own mean in the order is as near as it,
    // no mean is nearer (the usual case, two distances an object).
    const std::size_t at = place[own];
    const bool neighbour_as_near =
        (at > 0 && distance_to(x, mean[order[at - 1]]) <= own_distance) ||
        (at + 1 < order.size() && distance_to(x, mean[order[at + 1]]) <= own_distance);
    if (!neighbour_as_near) continue;
    // Of the clusters nearer than its own, the least near: a difference
    // of distances within the margin is there if anywhere, as a rounded
    // difference never grows when what is taken away grows.
    double nearer = -1.0;
    for (std::size_t c = 1; c <= clusters; ++c) {
      const double distance = distance_to(x, mean[c]);
      nearer = distance < own_distance && distance > nearer ? distance : nearer;
    }
    if (nearer >= 0.0 && own_distance - nearer <= kRelocationMargin) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> margin_warnings(const Explanation& e) {
  std::vector<std::int64_t> small_scale;
  std::vector<std::int64_t> undecided;
  for (std::size_t k = 0; k < e.variables(); ++k) {
    Spread spread;
    for (std::size_t i = 0; i < e.working(); ++i) {
      const double x = e.value(i, k);
      if (!std::isfinite(x)) continue;
      spread.low = std::min(spread.low, x);
      spread.high = std::max(spread.high, x);
    }
    if (spread.low > spread.high) continue;
    const double range = spread.high - spread.low;
    // A constant variable is warned about as such.
    if (range > 0 && range * range < 1e4 * kRelocationMargin) {
      small_scale.push_back(e.number(k));
    } else if (any_undecided_object(e, k)) {
      undecided.push_back(e.number(k));
    }
  }
  std::vector<std::string> warnings;
  if (!small_scale.empty()) {
    warnings.push_back(
        "variable" + std::string(small_scale.size() == 1 ? " " : "s ") + variable_list(small_scale) +
        ": the values span so little that the relocation's fixed margin (1.0e-8 on squared "
        "distances) is not small beside them, so the margin, not the data, decided the clusters; "
        "--scale standardises the variables");
  }
  if (!undecided.empty()) {
    warnings.push_back(
        "variable" + std::string(undecided.size() == 1 ? " " : "s ") + variable_list(undecided) +
        ": an object is nearer another cluster's mean than its own by less than the relocation's "
        "fixed margin (1.0e-8 on squared distances): the margin, not the data, placed it");
  }
  return warnings;
}

}  // namespace varscreen::explain
