// The ranking chart of the picture report.

#include <algorithm>
#include <cmath>
#include <vector>

#include "explain/html_sections.hpp"
#include "explain/number_text.hpp"
#include "explain/svg_text.hpp"

namespace varscreen::explain {

namespace {

constexpr double kWidth = 800;
constexpr double kRowHeight = 28;
constexpr double kTop = 54;        // room for the axis title and values
constexpr double kLabelEnd = 256;  // names end here, bars start
constexpr double kBarStart = 272;
constexpr double kBarEnd = 630;  // room for the values on the right

// A step between grid lines that gives at most about eight of them.
double grid_step(double span) {
  // Takes the first step that fits: a span of 1.7 gives 17 intervals at 0.1, 8.5 at 0.2 and 6.8 at
  // 0.25, so 0.25 is returned. Spans above 80 fall through to 20.
  for (const double step : {0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (span / step <= 8) return step;
  }
  return 20.0;
}

}  // namespace

// Makes one pass over the totals to fix the scale, then draws the grid, the rows and the cut. The
// scale has to be settled first, since x_of places both the grid lines and the bars with it.
std::string ranking_chart(const Explanation& e) {
  const Screening& result = *e.result;
  const int nvar = e.header.nvar;
  // Both ends start at 0, so zero is on the axis even when the totals all have one sign; the bars
  // grow from there.
  double low = 0.0;
  double high = 0.0;
  for (int rank = 1; rank <= nvar; ++rank) {
    const double topri = result.ranking.topri(rank);
    // An infinite or NaN total would spoil the scale for the other rows.
    if (!std::isfinite(topri)) continue;
    low = std::min(low, topri);
    high = std::max(high, topri);
  }
  const double step = grid_step(std::max(high - low, 0.1));
  // The ends move outwards to multiples of the step: totals from -0.3 to 1.4 with step 0.25 give
  // an axis from -0.5 to 1.5.
  low = std::floor(low / step) * step;
  // When all totals are 0, both ends would be 0 and x_of would divide by zero; low + step makes
  // the axis 0 to 0.1 instead.
  high = std::max(std::ceil(high / step) * step, low + step);
  const auto x_of = [&](double value) {
    return kBarStart + (value - low) / (high - low) * (kBarEnd - kBarStart);
  };

  const double height = kTop + nvar * kRowHeight + 12;
  std::string svg = "<div class=\"chart\">" +
                    chart_svg_open("ranking", kWidth, height, "TOPRI of every variable in rank order");
  svg += svg_text((kBarStart + kBarEnd) / 2, 14,
                  "TOPRI: sum of adjusted Rand indices with the other variables", "axis-title", "middle");
  // Grid lines and their values.
  const auto ticks = std::lround((high - low) / step);
  for (long k = 0; k <= ticks; ++k) {
    const double raw = low + static_cast<double>(k) * step;
    const bool zero = std::abs(raw) < step / 1000;  // not -0 or 1e-17 for the axis
    const double tick = zero ? 0.0 : raw;
    const double x = x_of(tick);
    svg += "<line class=\"" + std::string(zero ? "axis" : "grid") + "\" x1=\"" + coordinate(x) + "\" x2=\"" +
           coordinate(x) + "\" y1=\"" + coordinate(kTop - 6) + "\" y2=\"" +
           coordinate(kTop + nvar * kRowHeight) + "\"/>";
    svg += svg_text(x, kTop - 12, short_text(tick, 4), "tick", "middle");
  }
  for (int rank = 1; rank <= nvar; ++rank) {
    const int variable = result.ranking.order(rank);
    const double topri = result.ranking.topri(rank);
    const bool kept = rank <= result.kept_count;
    const double y = kTop + (rank - 1) * kRowHeight;
    svg += "<g class=\"row\">";
    svg += svg_text(8, y + 19, std::to_string(rank), "rank");
    const std::string label = e.named(variable)
                                  ? shortened(e.name(variable), 30) + "  (" + std::to_string(variable) + ")"
                                  : "variable " + std::to_string(variable);
    svg += svg_text(kLabelEnd, y + 19, label, kept ? "name kept" : "name", "end");
    if (std::isfinite(topri)) {
      // A negative total's bar runs leftwards from zero, so its left edge is the total's own
      // place: on the axis from -0.5 to 1.5, -0.3 gives a bar from 307.8 to 361.5. The minimum
      // width of 1 keeps a total of 0 visible.
      const double from = std::min(x_of(0.0), x_of(topri));
      const double width = std::max(std::abs(x_of(topri) - x_of(0.0)), 1.0);
      svg += "<rect class=\"bar" + std::string(kept ? " kept" : "") + "\" x=\"" + coordinate(from) +
             "\" y=\"" + coordinate(y + 5) + "\" width=\"" + coordinate(width) + "\" height=\"" +
             coordinate(kRowHeight - 10) + "\"><title>variable " + std::to_string(variable) + ": TOPRI " +
             shown_fixed(topri, 6) + "</title></rect>";
    } else {
      // No bar for a total that is not a number; the row still counts.
      svg += "<rect class=\"bar missing\" x=\"" + coordinate(x_of(0.0)) + "\" y=\"" + coordinate(y + 5) +
             "\" width=\"0\" height=\"" + coordinate(kRowHeight - 10) + "\"/>";
    }
    // The value stands 8 to the right of the bar's end, or of the zero line when the total is
    // negative or not finite, so it does not cover a bar that runs left.
    const double value_x = std::max(x_of(std::isfinite(topri) ? std::max(topri, 0.0) : 0.0), x_of(0.0)) + 8;
    svg += svg_text(value_x, y + 19, shown_fixed(topri, 6) + (kept ? "  \u2713 kept" : ""),
                    kept ? "value kept" : "value");
    svg += "</g>";
  }
  if (result.kept_count > 0 && result.kept_count < nvar) {
    // Rows start at kTop, so this is the lower edge of the last kept row.
    const double y = kTop + result.kept_count * kRowHeight;
    svg += "<line class=\"cut\" x1=\"4\" x2=\"" + coordinate(kWidth - 4) + "\" y1=\"" + coordinate(y) +
           "\" y2=\"" + coordinate(y) + "\"/>";
    svg += svg_text(kWidth - 6, y + 15, "largest gap: the cut", "cut-label", "end");
  }
  svg += "</svg></div>";
  return svg;
}

}  // namespace varscreen::explain
