// The agreement heat map of the picture report.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "explain/colours.hpp"
#include "explain/html_escape.hpp"
#include "explain/html_sections.hpp"
#include "explain/number_text.hpp"
#include "explain/svg_text.hpp"

namespace varscreen::explain {

namespace {

constexpr double kLeft = 230;  // row labels
constexpr double kLegendWidth = 320;
// Room a label takes per character, at the size of the names, for the
// height of the rotated column labels.
constexpr double kCharacterWidth = 7.4;

// The bar and the NaN swatch refer to the ids diverging and nan-hatch, which agreement_heat_map
// defines, so the legend has to go inside that same SVG.
std::string legend(double x, double y) {
  std::string svg = "<g class=\"legend\">";
  svg += "<rect x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" width=\"" + coordinate(kLegendWidth) +
         "\" height=\"14\" fill=\"url(#diverging)\" stroke=\"#999\" stroke-width=\"0.5\"/>";
  for (const double value : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
    // Maps -1..1 onto the bar's width: -0.5 gives 0.25 * 320, so its tick stands 80 to the right
    // of x.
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

}  // namespace

// Draws the matrix with rows and columns both in ranking order, so that the diagonal pairs a
// variable with itself and the kept variables fill the upper left corner. The labels are made
// first because the longest one decides where the grid starts.
std::string agreement_heat_map(const Explanation& e) {
  const Screening& result = *e.result;
  const int nvar = e.header.nvar;
  // The grid aims at 720 wide within limits on the cell: 10 variables would get 72 and are held to
  // 56, 20 get 36, and 40 would get 18 but are held to 30, so that the grid grows to 1200.
  const double cell = std::clamp(720.0 / nvar, 30.0, 56.0);
  const double grid = cell * nvar;
  // Each variable's label, for its row and (rotated) its column.
  std::vector<std::string> labels;
  std::size_t longest = 0;
  for (int position = 1; position <= nvar; ++position) {
    const int variable = result.ranking.order(position);
    // The number stays outside the cut to 24 characters, so two long names with the same beginning
    // can still be told apart.
    labels.push_back(e.named(variable)
                         ? shortened(e.name(variable), 24) + " (" + std::to_string(variable) + ")"
                         : "variable " + std::to_string(variable));
    // Counted in characters, since bytes would reserve too much height for names outside ASCII.
    longest = std::max(longest, utf8_length(labels.back()));
  }
  const double top = 16 + kCharacterWidth * static_cast<double>(longest);
  // The second width, 590, leaves room for the legend when the grid is narrow: 5 variables need
  // only 230 + 280 + 20 = 530.
  const double width = std::max(kLeft + grid + 20, kLeft + kLegendWidth + 40);
  const double legend_y = top + grid + 24;
  // The legend's swatches end 58 below legend_y, which leaves 6 to the lower edge.
  const double height = legend_y + 64;
  // True from 19 variables on, where 720 / 19 is about 37.9; with 18 the cell is exactly 40.
  const bool small = cell < 40;

  std::string svg =
      "<div class=\"chart\">" +
      chart_svg_open("heat-map", width, height, "Adjusted Rand index of every pair of variables");
  // The gradient's three stops take the colours of -1, 0 and 1, the ends and middle of the
  // legend's scale.
  svg += "<defs><linearGradient id=\"diverging\"><stop offset=\"0\" stop-color=\"" + diverging_colour(-1) +
         "\"/><stop offset=\"0.5\" stop-color=\"" + diverging_colour(0) +
         "\"/><stop offset=\"1\" stop-color=\"" + diverging_colour(1) +
         "\"/></linearGradient>"
         "<pattern id=\"nan-hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
         "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#e0e0e0\"/>"
         "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#888\" stroke-width=\"2\"/></pattern></defs>";

  for (int position = 1; position <= nvar; ++position) {
    const double middle = (position - 0.5) * cell;
    const std::string& label = labels[static_cast<std::size_t>(position - 1)];
    // Text is placed by its baseline, so the 4 added here moves the label down to look centred on
    // its row.
    svg += svg_text(kLeft - 8, top + middle + 4, label, "name", "end");
    // The column's label reads upwards from just above its column.
    svg += "<text class=\"name\" transform=\"translate(" + coordinate(kLeft + middle + 4) + " " +
           coordinate(top - 8) + ") rotate(-90)\">" + html_escape(label) + "</text>";
  }
  for (int row = 1; row <= nvar; ++row) {
    // The loops count places in the ranking; q and r are the variables' own numbers, which the
    // agreement lookup and the titles use.
    const int q = result.ranking.order(row);
    for (int column = 1; column <= nvar; ++column) {
      const int r = result.ranking.order(column);
      const double x = kLeft + (column - 1) * cell;
      const double y = top + (row - 1) * cell;
      const std::string box = "x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" width=\"" +
                              coordinate(cell) + "\" height=\"" + coordinate(cell) + "\"";
      const std::string pair = "variables " + std::to_string(q) + " and " + std::to_string(r);
      // The diagonal has its own class and no printed value, and agreement is not asked for it.
      if (q == r) {
        svg +=
            "<rect class=\"cell diag\" " + box + "><title>variable " + std::to_string(q) + "</title></rect>";
        continue;
      }
      const double value = result.agreement(q, r);
      // NaN is handled before the colour is chosen, so neither diverging_colour nor
      // needs_light_text receives it.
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
      std::string text_class = needs_light_text(value) ? "cell-value light" : "cell-value";
      if (small) text_class += " small";
      svg += svg_text(x + cell / 2, y + cell / 2 + 4, shown_fixed(value, 2), text_class, "middle");
    }
  }
  // The cut between kept and dropped variables, across both orders.
  if (result.kept_count > 0 && result.kept_count < nvar) {
    // The kept variables are the first kept_count places, so with 3 kept and cells of 56 the cut
    // lies 168 from the grid's left and top edges.
    const double at = result.kept_count * cell;
    svg += "<line class=\"cut\" x1=\"" + coordinate(kLeft + at) + "\" x2=\"" + coordinate(kLeft + at) +
           "\" y1=\"" + coordinate(top - 4) + "\" y2=\"" + coordinate(top + grid + 4) + "\"/>";
    svg += "<line class=\"cut\" x1=\"" + coordinate(kLeft - 4) + "\" x2=\"" + coordinate(kLeft + grid + 4) +
           "\" y1=\"" + coordinate(top + at) + "\" y2=\"" + coordinate(top + at) + "\"/>";
  }
  svg += legend(kLeft, legend_y);
  svg += "</svg></div>";
  return svg;
}

}  // namespace varscreen::explain
