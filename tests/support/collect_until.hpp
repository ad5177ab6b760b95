#pragma once
// A byte source's bulk scan into a string, for checks that compare what a
// scan handed over with a plain model (the byte-source test and its fuzz
// target). Header only, so the fuzz targets use it without GoogleTest.

#include <string>

#include "io/byte_source.hpp"

namespace varscreen::testing {

// Appends bytes to out while stop_table[byte] is false; returns the first
// byte for which it is true (or ByteSource::kEof), taken.
inline int collect_until(ByteSource& source, const bool (&stop_table)[256], std::string& out) {
  return source.scan_until(stop_table,
                           [&out](const char* begin, const char* end) { out.append(begin, end); });
}

}  // namespace varscreen::testing
