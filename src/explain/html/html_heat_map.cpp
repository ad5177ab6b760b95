// The agreement heat map of the picture report.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "explain/html/colours.hpp"
#include "explain/html/html_escape.hpp"
#include "explain/html/html_sections.hpp"
#include "explain/html/png_image.hpp"
#include "explain/html/svg_text.hpp"
#include "explain/report/number_text.hpp"

namespace varscreen::explain {

namespace {

// The x of the grid's left edge in both forms of the chart; row labels end 8 short of it.
constexpr double kLeft = 230;  // row labels
constexpr double kLegendWidth = 320;
// Room a label takes per character, at the size of the names, for the
// height of the rotated column labels.
constexpr double kCharacterWidth = 7.4;
// Up to this many variables each pair gets a cell; beyond, a picture.
constexpr std::size_t kMostCells = 60;
// Longest side of the picture in pixels. It bounds the size of the embedded image however many
// variables there are.
constexpr std::size_t kMostPixels = 400;

// The three gradient stops are the end and centre colours of diverging_rgb in hex (#2166ac is 33,
// 102, 172), so a change to one must be made to the other or the legend no longer matches the
// cells. The two ids are what the legend and the NaN cells refer to.
constexpr const char* kDefinitions =
    "<defs><linearGradient id=\"diverging\"><stop offset=\"0\" stop-color=\"#2166ac\"/><stop offset=\"0.5\" "
    "stop-color=\"#f7f7f7\"/><stop offset=\"1\" stop-color=\"#b2182b\"/></linearGradient>"
    "<pattern id=\"nan-hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
    "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#e0e0e0\"/>"
    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#888\" stroke-width=\"2\"/></pattern></defs>";

// Draws the colour bar, its ticks and the two swatches with the top left corner at (x, y). The
// swatches end at y + 58, within the 64 that both charts leave below legend_y.
std::string legend(double x, double y) {
  std::string svg = "<g class=\"legend\">";
  svg += "<rect x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" width=\"" + coordinate(kLegendWidth) +
         "\" height=\"14\" fill=\"url(#diverging)\" stroke=\"#999\" stroke-width=\"0.5\"/>";
  for (const double value : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
    // Maps [-1, 1] onto the bar: 0.5 lies at 1.5 / 2 * 320 = 240 from its left end.
    const double tick_x = x + (value + 1) / 2 * kLegendWidth;
    svg += "<line class=\"axis\" x1=\"" + coordinate(tick_x) + "\" x2=\"" + coordinate(tick_x) + "\" y1=\"" +
           coordinate(y + 14) + "\" y2=\"" + coordinate(y + 19) + "\"/>";
    svg += svg_text(tick_x, y + 31, short_text(value, 2), "tick", "middle");
  }
  // The two swatches on a line of their own, so that the chart stays
  // narrow enough for a phone.
  const double swatch_y = y + 44;
  svg += "<rect x=\"" + coordinate(x) + "\" y=\"" + coordinate(swatch_y) +
         "\" width=\"22\" height=\"14\" fill=\"url(#nan-hatch)\" stroke=\"#999\" stroke-width=\"0.5\"/>";
  svg += svg_text(x + 28, swatch_y + 12, "NaN (0/0: no index)", "tick");
  const double diag_x = x + 190;
  svg += "<rect x=\"" + coordinate(diag_x) + "\" y=\"" + coordinate(swatch_y) +
         "\" width=\"22\" height=\"14\" class=\"diag-swatch\"/>";
  svg += svg_text(diag_x + 28, swatch_y + 12, "a variable with itself", "tick");
  svg += "</g>";
  return svg;
}

// The cut between kept and dropped variables, across both orders.
std::string cut_lines(const Explanation& e, double left, double top, double cell) {
  const std::size_t kept = e.kept_count();
  // With nothing kept, or everything, there is no boundary inside the grid to draw.
  if (kept == 0 || kept >= e.variables()) return "";
  const double at = static_cast<double>(kept) * cell;
  const double grid = static_cast<double>(e.variables()) * cell;
  return "<line class=\"cut\" x1=\"" + coordinate(left + at) + "\" x2=\"" + coordinate(left + at) +
         "\" y1=\"" + coordinate(top - 4) + "\" y2=\"" + coordinate(top + grid + 4) +
         "\"/><line class=\"cut\" x1=\"" + coordinate(left - 4) + "\" x2=\"" + coordinate(left + grid + 4) +
         "\" y1=\"" + coordinate(top + at) + "\" y2=\"" + coordinate(top + at) + "\"/>";
}

// Too many variables for a cell each: the matrix in rank order as a
// picture of at most kMostPixels a side, each pixel the mean of the
// agreements it covers (NaN ones left out; grey when all are NaN).
std::string heat_map_picture(const Explanation& e) {
  const std::size_t p = e.variables();
  // Up to kMostPixels variables each position has its own pixel; beyond that, neighbouring ranks
  // share one.
  const std::size_t side = std::min(p, kMostPixels);
  RgbImage image;
  image.width = static_cast<std::uint32_t>(side);
  image.height = static_cast<std::uint32_t>(side);
  image.pixels.resize(side * side * 3);
  std::vector<double> sum(side * side, 0.0);
  std::vector<std::uint32_t> count(side * side, 0);
  for (std::size_t row = 0; row < p; ++row) {
    const std::size_t q = e.at_rank(row);
    // Integer scaling spreads the ranks evenly over the pixels: with p = 1000 and side = 400, rows
    // 0 to 2 fall on pixel 0 and rows 3 and 4 on pixel 1. As row < p, y stays below side.
    const std::size_t y = row * side / p;
    for (std::size_t column = 0; column < p; ++column) {
      // A variable with itself is treated as NaN so that it does not shift the mean of a block on
      // the diagonal. Where each variable has its own pixel, the diagonal comes out grey.
      const double value = row == column ? std::nan("") : e.agreement(q, e.at_rank(column));
      if (std::isnan(value)) continue;
      const std::size_t at = y * side + column * side / p;
      sum[at] += value;
      count[at] += 1;
    }
  }
  for (std::size_t at = 0; at < side * side; ++at) {
    // A pixel without a single number passes NaN on, which gives grey and avoids dividing by zero.
    const auto rgb = diverging_rgb(count[at] > 0 ? sum[at] / count[at] : std::nan(""));
    std::copy(rgb.begin(), rgb.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(at * 3));
  }
  constexpr double kGrid = 600;
  constexpr double kTopMargin = 30;
  // The size of one variable in chart units, not pixels, so that cut_lines works as it does for
  // the cell grid: with p = 1000 it is 0.6, and 50 kept variables put the cut at 30.
  const double cell = kGrid / static_cast<double>(p);
  const double width = std::max(kLeft + kGrid + 20, kLeft + kLegendWidth + 40);
  const double legend_y = kTopMargin + kGrid + 24;
  std::string svg =
      "<div class=\"chart\">" +
      chart_svg_open("heat-map", width, legend_y + 64, "Adjusted Rand index of every pair of variables");
  svg += kDefinitions;
  svg += svg_text(kLeft + kGrid / 2, 18,
                  "all " + std::to_string(p) + " variables in rank order" +
                      (side < p ? " (a pixel is the mean of a block)" : ""),
                  "axis-title", "middle");
  svg += svg_text(kLeft - 8, kTopMargin + 12, "rank 1", "tick", "end");
  svg += svg_text(kLeft - 8, kTopMargin + kGrid, "rank " + std::to_string(p), "tick", "end");
  // The image is stretched to the 600-unit square whatever its pixel count, and embedded as a data
  // URI so that the page needs no second file.
  svg += "<image x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(kTopMargin) + "\" width=\"" +
         coordinate(kGrid) + "\" height=\"" + coordinate(kGrid) +
         "\" preserveAspectRatio=\"none\" href=\"data:image/png;base64," + base64(png_bytes(image)) + "\"/>";
  svg += cut_lines(e, kLeft, kTopMargin, cell);
  svg += legend(kLeft, legend_y);
  svg += "</svg></div>";
  return svg;
}

}  // namespace

// Draws one labelled cell per pair in rank order, or hands over to heat_map_picture above
// kMostCells variables.
std::string agreement_heat_map(const Explanation& e) {
  const std::size_t p = e.variables();
  if (p > kMostCells) return heat_map_picture(e);
  // The grid aims at 720 units, within limits that keep cells readable: 10 variables get 56
  // instead of 72, 20 get 36, and 60 get 30 instead of 12, for a grid of 1800.
  const double cell = std::clamp(720.0 / static_cast<double>(p), 30.0, 56.0);
  const double grid = cell * static_cast<double>(p);
  // Each variable's label, for its row and (rotated) its column.
  std::vector<std::string> labels;
  std::size_t longest = 0;
  for (std::size_t position = 0; position < p; ++position) {
    const std::size_t k = e.at_rank(position);
    labels.push_back(e.named(k) ? shortened(e.name(k), 24) + " (" + std::to_string(e.number(k)) + ")"
                                : "variable " + std::to_string(e.number(k)));
    // Counted in characters rather than bytes, since it stands for a drawn width.
    longest = std::max(longest, utf8_length(labels.back()));
  }
  // The rotated column labels need their length as height: 20 characters give 16 + 7.4 * 20 = 164.
  const double top = 16 + kCharacterWidth * static_cast<double>(longest);
  // The legend sets the least width: two variables make a grid of only 112, so the chart is 590
  // wide instead of 362.
  const double width = std::max(kLeft + grid + 20, kLeft + kLegendWidth + 40);
  const double legend_y = top + grid + 24;
  const double height = legend_y + 64;
  // True from 19 variables on, where 720 / 19 is about 37.9; 18 give exactly 40.
  const bool small = cell < 40;

  std::string svg =
      "<div class=\"chart\">" +
      chart_svg_open("heat-map", width, height, "Adjusted Rand index of every pair of variables");
  svg += kDefinitions;
  for (std::size_t position = 0; position < p; ++position) {
    const double middle = (static_cast<double>(position) + 0.5) * cell;
    // Serves both the row and the column of this rank. The column's text element is put together
    // by hand, so the label is escaped there.
    const std::string& label = labels[position];
    svg += svg_text(kLeft - 8, top + middle + 4, label, "name", "end");
    // The column's label reads upwards from just above its column.
    svg += "<text class=\"name\" transform=\"translate(" + coordinate(kLeft + middle + 4) + " " +
           coordinate(top - 8) + ") rotate(-90)\">" + html_escape(label) + "</text>";
  }
  for (std::size_t row = 0; row < p; ++row) {
    const std::size_t q = e.at_rank(row);
    for (std::size_t column = 0; column < p; ++column) {
      const std::size_t r = e.at_rank(column);
      const double x = kLeft + static_cast<double>(column) * cell;
      const double y = top + static_cast<double>(row) * cell;
      const std::string box = "x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" width=\"" +
                              coordinate(cell) + "\" height=\"" + coordinate(cell) + "\"";
      // The tooltip names variables by their numbers in the data set, not by rank, which the
      // position already shows.
      const std::string pair =
          "variables " + std::to_string(e.number(q)) + " and " + std::to_string(e.number(r));
      // Handled before the agreement is looked up, so a variable is not compared with itself.
      if (q == r) {
        svg += "<rect class=\"cell diag\" " + box + "><title>variable " + std::to_string(e.number(q)) +
               "</title></rect>";
        continue;
      }
      const double value = e.agreement(q, r);
      // Must come before the colouring, where NaN would turn into plain grey instead of the
      // hatching the legend explains.
      if (std::isnan(value)) {
        svg += "<rect class=\"cell nan\" ";
        svg += box;
        svg += " fill=\"url(#nan-hatch)\"><title>";
        svg += pair;
        svg += ": NaN</title></rect>";
        svg += svg_text(x + cell / 2, y + cell / 2 + 4, "NaN", small ? "cell-value small" : "cell-value",
                        "middle");
        continue;
      }
      svg += "<rect class=\"cell\" ";
      svg += box;
      svg += " fill=\"" + diverging_colour(value) + "\"><title>";
      svg += pair;
      svg += ": " + shown_fixed(value, 6) + "</title></rect>";
      // Contrast and size are separate classes, so a small dark cell gets "cell-value light
      // small".
      std::string text_class = needs_light_text(value) ? "cell-value light" : "cell-value";
      if (small) text_class += " small";
      svg += svg_text(x + cell / 2, y + cell / 2 + 4, shown_fixed(value, 2), text_class, "middle");
    }
  }
  // SVG paints in document order, so the cut has to follow the cells to lie on top of them.
  svg += cut_lines(e, kLeft, top, cell);
  svg += legend(kLeft, legend_y);
  svg += "</svg></div>";
  return svg;
}

}  // namespace varscreen::explain
