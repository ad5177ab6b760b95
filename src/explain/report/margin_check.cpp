#include "explain/report/margin_check.hpp"

#include <algorithm>
#include <cmath>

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

// Objects nearer another non-empty cluster's mean than their own by less
// than the margin, on variable k.
std::size_t undecided_objects(const Explanation& e, std::size_t k) {
  const std::size_t n = e.working();
  const auto clusters = static_cast<std::size_t>(e.clusters);
  std::vector<double> sum(clusters + 1, 0.0);
  std::vector<std::size_t> size(clusters + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto label = static_cast<std::size_t>(e.label(i, k));
    if (label < 1 || label > clusters) continue;
    sum[label] += e.value(i, k);
    size[label] += 1;
  }
  std::size_t undecided = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto own = static_cast<std::size_t>(e.label(i, k));
    if (own < 1 || own > clusters || size[own] == 0) continue;
    const double x = e.value(i, k);
    const double own_distance =
        (x - sum[own] / static_cast<double>(size[own])) * (x - sum[own] / static_cast<double>(size[own]));
    for (std::size_t c = 1; c <= clusters; ++c) {
      if (c == own || size[c] == 0) continue;
      const double mean = sum[c] / static_cast<double>(size[c]);
      const double distance = (x - mean) * (x - mean);
      if (distance < own_distance && own_distance - distance <= kRelocationMargin) {
        ++undecided;
        break;
      }
    }
  }
  return undecided;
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
    } else if (undecided_objects(e, k) > 0) {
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
