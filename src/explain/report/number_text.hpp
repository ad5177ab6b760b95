#pragma once
// Numbers as the pages and summaries show them, independent of any locale.

#include <string>

namespace varscreen::explain {

// `value` with `decimals` decimals as varscreen rounds them (exact binary
// value, ties to even), without padding; "NaN", "Inf", "-Inf" otherwise.
std::string fixed_text(double value, int decimals);

// fixed_text for the page: a value that rounds to zero is shown without a
// minus sign ("0.00", not "-0.00"), since a sign on nothing reads as a
// finding.
std::string shown_fixed(double value, int decimals);

// `value` in at most `digits` significant digits (shortest form).
std::string short_text(double value, int digits);

}  // namespace varscreen::explain
