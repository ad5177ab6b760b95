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

// The opening tag of a chart: an <svg> that fills its box up to its own
// width and, on a narrow screen, stops shrinking where its smallest text
// (11 px) would drop below 9 px; the box around it then scrolls sideways.
std::string chart_svg_open(std::string_view css_class, double width, double height, std::string_view label);

// A line under a chart that is wider than a narrow screen, shown there
// only (class "scroll-hint"): the chart scrolls sideways.
std::string scroll_hint();

// The number of characters of UTF-8 `text`.
std::size_t utf8_length(std::string_view text);

// At most `limit` characters of UTF-8 `text` (whole characters), with "…"
// when it is cut.
std::string shortened(std::string_view text, std::size_t limit);

}  // namespace varscreen::explain
