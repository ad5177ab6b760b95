/*
 * Turns each column of a row-major matrix into z-scores in place: one pass for the mean, one for
 * the squared deviations, one to rewrite the values. Columns without spread are gathered into a
 * single warning.
 */
#include "explain/input/scaling.hpp"

#include <cmath>

#include "explain/input/printable.hpp"

namespace varscreen::explain {

std::vector<std::string> standardise_columns(std::vector<double>& values, std::size_t columns,
                                             const std::vector<std::string>& names) {
  if (columns == 0) return {};
  const std::size_t rows = values.size() / columns;
  std::string constant;
  for (std::size_t j = 0; j < columns; ++j) {
    double sum = 0.0;
    for (std::size_t i = 0; i < rows; ++i) sum += values[i * columns + j];
    const double mean = sum / static_cast<double>(rows);
    double squares = 0.0;
    for (std::size_t i = 0; i < rows; ++i) {
      const double deviation = values[i * columns + j] - mean;
      squares += deviation * deviation;
    }
    const double deviation = rows > 1 ? std::sqrt(squares / static_cast<double>(rows - 1)) : 0.0;
    // Negated so that a NaN deviation lands here too, not in the division. A column 1, 2, 3 has
    // deviation 1 and becomes -1, 0, 1.
    if (!(deviation > 0.0)) {
      constant += (constant.empty() ? "" : ", ") + printable(names[j], 40);
      continue;
    }
    for (std::size_t i = 0; i < rows; ++i)
      values[i * columns + j] = (values[i * columns + j] - mean) / deviation;
  }
  if (constant.empty()) return {};
  return {"--scale: constant, so left as it is: " + constant};
}

}  // namespace varscreen::explain
