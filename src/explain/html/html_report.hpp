#pragma once
// The picture report: one self-contained page (inline SVG and CSS, no
// script, nothing fetched) that shows a screening.

#include <string>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

std::string html_page(const Explanation& explanation);

}  // namespace varscreen::explain
