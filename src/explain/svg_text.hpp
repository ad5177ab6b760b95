#pragma once
// Small pieces of SVG markup shared by the charts of the picture report.

#include <string>
#include <string_view>

namespace varscreen::explain {

// A coordinate or length, with one decimal.
std::string coordinate(double value);

// <text x y class text-anchor>escaped text</text>; anchor "start", "middle"
// or "end".
std::string svg_text(double x, double y, std::string_view text, std::string_view css_class,
                     std::string_view anchor = "start");

// At most `limit` characters of UTF-8 `text` (whole characters), with "…"
// when it is cut.
std::string shortened(std::string_view text, std::size_t limit);

}  // namespace varscreen::explain
