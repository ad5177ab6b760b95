/*
 * Joins fixed labels to fixed-width number fields, so an oversized value leaves the line length
 * unchanged.
 */
#include "io/report_lines.hpp"

#include "io/number_format.hpp"

namespace varscreen {

std::string ranking_line(std::int32_t rank, std::int32_t variable, double topri) {
  std::string line = format_integer(rank, 5);
  line += " VARIABLE ";
  line += format_integer(variable, 5);
  line += " TOPRI ";
  // Three places remain for sign and integer digits: 1000.0 gives ten asterisks.
  line += format_fixed(topri, 10, 6);
  return line;
}

std::string time_line(double seconds) {
  return " TIME = " + format_fixed(seconds, 8, 2);
}

}  // namespace varscreen
