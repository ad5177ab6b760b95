#pragma once
// A data set in varscreen's own input form, read by varscreen's reader with
// varscreen's rules: the same bytes give the same header and the same bits.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explain/input/data_set.hpp"

namespace varscreen::explain {

// Reads the header and the matrix from `bytes` (the content of `file`).
// `clusters`, when given, replaces the header's number of clusters. Throws
// InputError with the reader's message and the line where it failed, or
// with the limit that the header breaks. When the header leaves most of the
// file unread (a table taken for CLUSDAT, often), says so in `notices`.
DataSet read_clusdat(const std::string& file, std::string_view bytes, std::optional<int> clusters,
                     std::vector<std::string>* notices = nullptr);

}  // namespace varscreen::explain
