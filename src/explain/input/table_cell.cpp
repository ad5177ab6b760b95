#include "explain/input/table_cell.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace varscreen::explain {

namespace {

// The words, in lower case, that tables write for a missing value: R's NA,
// spreadsheets' #N/A, databases' NULL, Python's None.
constexpr std::array<std::string_view, 8> kMissingWords = {"na",   "n/a", "#n/a", "null",
                                                           "none", ".",   "-",    "?"};

bool is_missing_word(std::string_view text) {
  if (text.size() > 4) return false;
  std::string lower;
  for (const char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const std::string_view word : kMissingWords) {
    if (lower == word) return true;
  }
  return false;
}

// std::from_chars on the whole text; nothing when it does not take all of
// it or the value is out of range.
std::optional<double> whole_number(std::string_view text) {
  double value = 0.0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

Cell read_cell(std::string_view text, bool decimal_comma) {
  if (text.empty() || is_missing_word(text)) return {CellKind::Missing, 0.0};
  std::optional<double> value;
  const std::size_t comma = text.find(',');
  if (decimal_comma && comma != std::string_view::npos) {
    // One comma and no point: the comma is the decimal mark.
    if (text.find(',', comma + 1) == std::string_view::npos && text.find('.') == std::string_view::npos) {
      std::string pointed(text);
      pointed[comma] = '.';
      value = whole_number(pointed);
    }
  } else {
    value = whole_number(text);
  }
  if (!value) return {CellKind::Text, 0.0};
  if (!std::isfinite(*value)) return {CellKind::Missing, 0.0};
  return {CellKind::Number, *value};
}

std::optional<double> cell_number(std::string_view text, bool decimal_comma) {
  const Cell cell = read_cell(text, decimal_comma);
  if (cell.kind != CellKind::Number) return std::nullopt;
  return cell.value;
}

}  // namespace varscreen::explain
