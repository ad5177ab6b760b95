#pragma once
// The columns a user screens or leaves out, named or numbered.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace varscreen::explain {

// The columns (numbers from 0) to read, in the file's order: those that
// `columns` names (all when it is empty), less those that `drop` names. A
// value that is a column's name is that column; otherwise it is a number
// from 1. Returns the message of the first value that names no column.
std::variant<std::vector<std::int32_t>, std::string> select_columns(const std::vector<std::string>& names,
                                                                    const std::vector<std::string>& columns,
                                                                    const std::vector<std::string>& drop);

}  // namespace varscreen::explain
