/*
 * Finds the columns that repeat an earlier one up to units and rounding, judged by the size of
 * their Pearson correlation. find_copies() centres each column once, compares all pairs in
 * parallel, then settles in input order which columns are copies and of which column.
 */
#include "run/copy_groups.hpp"

#include <algorithm>
#include <cmath>

#include "run/parallel_tasks.hpp"

namespace varscreen {

namespace {

// A column's deviations from its mean and their sum of squares.
struct Centred {
  std::vector<double> deviations;
  double squares = 0.0;
};

Centred centred(std::vector<double> values) {
  Centred column;
  double sum = 0.0;
  for (const double x : values) sum += x;
  const double mean = sum / static_cast<double>(values.size());
  for (double& x : values) {
    x -= mean;
    column.squares += x * x;
  }
  column.deviations = std::move(values);
  return column;
}

double correlation_of(const Centred& x, const Centred& y) {
  // A column without any spread has no correlation. The NaN then fails the comparison in
  // find_copies(), so such a column is neither a copy nor copied. The negated tests catch a NaN
  // sum as well.
  if (!(x.squares > 0.0) || !(y.squares > 0.0)) return std::nan("");
  double products = 0.0;
  for (std::size_t i = 0; i < x.deviations.size(); ++i) products += x.deviations[i] * y.deviations[i];
  // Each sum of squares under its own root: their product may overflow.
  const double r = products / std::sqrt(x.squares) / std::sqrt(y.squares);
  // Rounding can carry the quotient just past 1 or -1.
  return std::clamp(r, -1.0, 1.0);
}

}  // namespace

double pearson_correlation(const double* x, const double* y, std::size_t n) {
  return correlation_of(centred(std::vector<double>(x, x + n)), centred(std::vector<double>(y, y + n)));
}

bool find_copies(const MatrixView& data, const std::vector<std::int64_t>& rows, double tolerance,
                 const ScreenOptions& options, std::vector<Copy>& copies) {
  const std::size_t p = data.columns();
  const std::size_t n = rows.size();
  std::vector<Centred> columns(p);
  const std::size_t workers = worker_count(options.threads, p);
  // Each task writes only its own columns[j], so the workers need no lock.
  const bool gathered = run_tasks(p, workers, options.cancel, [&](std::size_t j, std::size_t) {
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = data(static_cast<std::size_t>(rows[i]), j);
    columns[j] = centred(std::move(values));
  });
  if (!gathered) return false;
  // Every earlier column each column is close enough to; which of them
  // are screened is settled afterwards, in input order.
  std::vector<std::vector<std::size_t>> partners(p);
  const bool compared = run_tasks(p, workers, options.cancel, [&](std::size_t j, std::size_t) {
    for (std::size_t i = 0; i < j; ++i) {
      // The absolute value makes a column with its sign reversed a copy too. With a tolerance of
      // 0.001, -0.9995 counts and 0.998 does not.
      if (std::abs(correlation_of(columns[i], columns[j])) >= 1.0 - tolerance) partners[j].push_back(i);
    }
  });
  if (!compared) return false;
  std::vector<bool> is_copy(p, false);
  // Cleared only after both passes have finished, so a cancelled call leaves the caller's list
  // alone.
  copies.clear();
  for (std::size_t j = 0; j < p; ++j) {
    for (const std::size_t i : partners[j]) {
      // A copy cannot stand for another column. If 1 copies 0, and 2 is close to 1 but not to 0,
      // then 2 stays a column of its own. Input order matters here: is_copy[i] is already final
      // for every i below j.
      if (is_copy[i]) continue;
      is_copy[j] = true;
      copies.push_back({static_cast<std::int64_t>(j), static_cast<std::int64_t>(i)});
      break;
    }
  }
  return true;
}

}  // namespace varscreen
