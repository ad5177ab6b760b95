#include "varscreen/standardise.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace varscreen {

namespace {

double mean_of(std::span<const double> values) {
  const auto n = static_cast<double>(values.size());
  double sum = 0.0;
  for (const double x : values) sum += x;
  if (std::isfinite(sum)) return sum / n;
  // Values near the largest double: their sum overflows, their shares do not.
  double mean = 0.0;
  for (const double x : values) mean += x / n;
  return mean;
}

// The standard deviation from the deviations divided by the largest of
// them, for values whose squares overflow or vanish.
double rescaled_deviation(std::span<const double> values, double mean) {
  double largest = 0.0;
  for (const double x : values) largest = std::max(largest, std::abs(x - mean));
  if (!(largest > 0.0) || !std::isfinite(largest)) return largest;
  double squares = 0.0;
  for (const double x : values) {
    const double ratio = (x - mean) / largest;
    squares += ratio * ratio;
  }
  return largest * std::sqrt(squares / static_cast<double>(values.size() - 1));
}

}  // namespace

void standardise(std::span<double> values) noexcept {
  const std::size_t n = values.size();
  if (n < 2) return;
  const double mean = mean_of(values);
  double squares = 0.0;
  for (const double x : values) {
    const double deviation = x - mean;
    squares += deviation * deviation;
  }
  double deviation = std::sqrt(squares / static_cast<double>(n - 1));
  if (!std::isfinite(squares) || !(squares > 0.0)) deviation = rescaled_deviation(values, mean);
  if (!(deviation > 0.0) || !std::isfinite(deviation)) return;
  for (double& x : values) x = (x - mean) / deviation;
}

}  // namespace varscreen
