#pragma once
// The results of a screening as text for a terminal.

#include <string>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

// The facts of the run, the ranking table (TOPRI as varscreen writes it,
// the kept variables marked and the cut drawn as a line), and the
// strongest agreements between pairs. Lines end with LF.
std::string text_summary(const Explanation& explanation);

}  // namespace varscreen::explain
