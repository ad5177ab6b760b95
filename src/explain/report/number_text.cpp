/*
 * Formats doubles as text for the reports, with fixed decimals or significant digits.
 */
#include "explain/report/number_text.hpp"

#include <charconv>

#include "io/number_format.hpp"

namespace varscreen::explain {

std::string fixed_text(double value, int decimals) {
  // Formatted into a wide field first; the padding is then cut off.
  const std::string field = format_fixed(value, 40, decimals);
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? field : field.substr(first);
}

std::string shown_fixed(double value, int decimals) {
  std::string text = fixed_text(value, decimals);
  // "-0.00" has nothing but zeros and a point after the sign and loses it; "-0.01" and "-Inf" keep
  // theirs.
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
    text.erase(0, 1);
  return text;
}

std::string short_text(double value, int digits) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  // to_chars writes no terminating zero, so the end comes from result.ptr.
  return std::string(buffer, result.ptr);
}

}  // namespace varscreen::explain
