/*
 * Turns the values of --columns and --drop into column indexes by way of one flag per column.
 * Drops are applied after choices, so a column given to both is left out. Collecting the flags by
 * index gives the file's order and no duplicates, whatever the order of the options.
 */
#include "explain/input/column_selection.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "explain/input/printable.hpp"

namespace varscreen::explain {

namespace {

// Names are searched before numbers, so with a column named "3" the value "3" means that one and
// not the third. Of equal names the first is taken.
std::optional<std::int32_t> column_of(const std::vector<std::string>& names, const std::string& value) {
  const auto named = std::find(names.begin(), names.end(), value);
  if (named != names.end()) return static_cast<std::int32_t>(named - names.begin());
  std::int32_t number = 0;
  const char* const end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  // from_chars stops at the first character that is no digit, so "2x" leaves stop short of end; a
  // number too large for 32 bits sets error.
  if (error != std::errc() || stop != end || value.empty()) return std::nullopt;
  if (number < 1 || number > static_cast<std::int32_t>(names.size())) return std::nullopt;
  return number - 1;
}

std::string no_column(const std::string& option, const std::string& value, std::size_t count) {
  return option + " " + printable(value) + ": no column has this name, and it is not a number from 1 to " +
         std::to_string(count);
}

}  // namespace

std::variant<std::vector<std::int32_t>, std::string> select_columns(const std::vector<std::string>& names,
                                                                    const std::vector<std::string>& columns,
                                                                    const std::vector<std::string>& drop) {
  std::vector<bool> chosen(names.size(), columns.empty());
  for (const std::string& value : columns) {
    const auto column = column_of(names, value);
    if (!column) return no_column("--columns", value, names.size());
    chosen[static_cast<std::size_t>(*column)] = true;
  }
  for (const std::string& value : drop) {
    const auto column = column_of(names, value);
    if (!column) return no_column("--drop", value, names.size());
    chosen[static_cast<std::size_t>(*column)] = false;
  }
  std::vector<std::int32_t> selected;
  for (std::size_t j = 0; j < chosen.size(); ++j) {
    if (chosen[j]) selected.push_back(static_cast<std::int32_t>(j));
  }
  // Empty when every column was dropped.
  return selected;
}

}  // namespace varscreen::explain
