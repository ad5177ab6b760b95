// The ranking chart of the picture report: a bar per variable, or, for
// many variables, the profile of every total over the ranks and bars for
// the leading ones.

#include <algorithm>
#include <cmath>
#include <vector>

#include "explain/html/html_escape.hpp"
#include "explain/html/html_sections.hpp"
#include "explain/html/svg_text.hpp"
#include "explain/report/left_out.hpp"
#include "explain/report/number_text.hpp"

namespace varscreen::explain {

namespace {

constexpr double kWidth = 920;
constexpr double kRowHeight = 28;
constexpr double kTop = 54;        // room for the axis title and values
constexpr double kLabelEnd = 256;  // names end here, bars start
constexpr double kBarStart = 272;
constexpr double kBarEnd = 630;  // room for the values on the right
// A band of its own for the cut and its label, between the last kept row
// and the next: the label then never meets a row's value, however far to
// the right that value lies.
constexpr double kCutBand = 18;
// Up to this many variables every one gets a bar; beyond, the leading ones
// do (the kept and a few after them) and a profile shows them all.
constexpr std::size_t kMostBars = 60;
constexpr std::size_t kBarsAfterTheCut = 10;
constexpr std::size_t kLeastBars = 30;

// A step between grid lines that gives at most about eight of them.
double grid_step(double span) {
  for (const double step : {0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 2.5, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0,
                            250.0, 500.0, 1000.0}) {
    if (span / step <= 8) return step;
  }
  return std::pow(10.0, std::ceil(std::log10(span / 8)));
}

// The axis of the totals: low and high rounded out to the grid.
struct Axis {
  double low = 0.0;
  double high = 0.0;
  double step = 0.0;
};

// The totals a variable reaches by chance about 95 % of the time: its
// chance mean plus or minus two standard deviations.
struct ChanceBand {
  double low = 0.0;
  double high = 0.0;
};

ChanceBand chance_band(const Explanation& e, std::size_t k) {
  const double mean = e.result.chance_mean[k];
  const double sd = e.result.chance_sd[k];
  return {mean - 2.0 * sd, mean + 2.0 * sd};
}

// A p-value as the page shows it.
std::string p_shown(double p) {
  if (std::isnan(p)) return "NaN";
  if (p < 1.0e-4) return "<0.0001";
  return short_text(p, 2);
}

// What stands beside a bar: the total, and with the chance level its z,
// adjusted p-value and selection frequency.
std::string value_text(const Explanation& e, std::size_t k, double total) {
  std::string text = shown_fixed(total, 4);
  if (e.chance_measured()) {
    text += "   z " + shown_fixed(e.result.z[k], 1) + "   p " + p_shown(e.result.p_adjusted[k]);
  }
  if (e.stability_measured()) text += "   freq " + shown_fixed(e.result.stability.selected_fraction[k], 2);
  if (e.is_selected(k)) text += "  \u2713";
  return text;
}

Axis total_axis(const Explanation& e) {
  Axis axis;
  for (std::size_t rank = 0; rank < e.variables(); ++rank) {
    const double total = e.total_at_rank(rank);
    if (!std::isfinite(total)) continue;
    axis.low = std::min(axis.low, total);
    axis.high = std::max(axis.high, total);
  }
  if (e.chance_measured()) {
    for (std::size_t k = 0; k < e.variables(); ++k) {
      const ChanceBand band = chance_band(e, k);
      if (!std::isfinite(band.low) || !std::isfinite(band.high)) continue;
      axis.low = std::min(axis.low, band.low);
      axis.high = std::max(axis.high, band.high);
    }
  }
  axis.step = grid_step(std::max(axis.high - axis.low, 0.1));
  axis.low = std::floor(axis.low / axis.step) * axis.step;
  axis.high = std::max(std::ceil(axis.high / axis.step) * axis.step, axis.low + axis.step);
  return axis;
}

std::string bars(const Explanation& e, std::size_t shown) {
  const Axis axis = total_axis(e);
  const auto x_of = [&](double value) {
    return kBarStart + (value - axis.low) / (axis.high - axis.low) * (kBarEnd - kBarStart);
  };
  const std::size_t kept = e.kept_count();
  const bool cut = kept > 0 && kept < e.variables() && kept <= shown;
  const double band = cut ? kCutBand : 0.0;
  const double rows_end = kTop + static_cast<double>(shown) * kRowHeight + band;
  const double height = rows_end + 12;
  std::string svg = "<div class=\"chart ranking-wide\">" +
                    chart_svg_open("ranking", kWidth, height, "TOPRI of every variable in rank order");
  svg += svg_text((kBarStart + kBarEnd) / 2, 14,
                  "TOPRI: sum of adjusted Rand indices with the other variables", "axis-title", "middle");
  // Grid lines and their values.
  const auto ticks = std::lround((axis.high - axis.low) / axis.step);
  for (long k = 0; k <= ticks; ++k) {
    const double raw = axis.low + static_cast<double>(k) * axis.step;
    const bool zero = std::abs(raw) < axis.step / 1000;  // not -0 or 1e-17 for the axis
    const double tick = zero ? 0.0 : raw;
    const double x = x_of(tick);
    svg += "<line class=\"" + std::string(zero ? "axis" : "grid") + "\" x1=\"" + coordinate(x) + "\" x2=\"" +
           coordinate(x) + "\" y1=\"" + coordinate(kTop - 6) + "\" y2=\"" + coordinate(rows_end) + "\"/>";
    svg += svg_text(x, kTop - 12, short_text(tick, 4), "tick", "middle");
  }
  for (std::size_t rank = 0; rank < shown; ++rank) {
    const std::size_t k = e.at_rank(rank);
    const double total = e.total_at_rank(rank);
    const bool is_kept = e.is_selected(k);
    const double y = kTop + static_cast<double>(rank) * kRowHeight + (rank < kept ? 0.0 : band);
    svg += "<g class=\"row\">";
    svg += svg_text(8, y + 19, std::to_string(rank + 1), "rank");
    const std::string label = e.named(k)
                                  ? shortened(e.name(k), 30) + "  (" + std::to_string(e.number(k)) + ")"
                                  : "variable " + std::to_string(e.number(k));
    svg += svg_text(kLabelEnd, y + 19, label, is_kept ? "name kept" : "name", "end");
    if (e.chance_measured()) {
      const ChanceBand chance = chance_band(e, k);
      if (std::isfinite(chance.low) && std::isfinite(chance.high)) {
        svg += "<rect class=\"chance\" x=\"" + coordinate(x_of(chance.low)) + "\" y=\"" + coordinate(y + 2) +
               "\" width=\"" + coordinate(std::max(x_of(chance.high) - x_of(chance.low), 1.0)) +
               "\" height=\"" + coordinate(kRowHeight - 4) +
               "\"><title>by chance: " + shown_fixed(chance.low, 3) + " to " + shown_fixed(chance.high, 3) +
               "</title></rect>";
      }
    }
    if (std::isfinite(total)) {
      const double from = std::min(x_of(0.0), x_of(total));
      const double width = std::max(std::abs(x_of(total) - x_of(0.0)), 1.0);
      svg += "<rect class=\"bar" + std::string(is_kept ? " kept" : "") + "\" x=\"" + coordinate(from) +
             "\" y=\"" + coordinate(y + 5) + "\" width=\"" + coordinate(width) + "\" height=\"" +
             coordinate(kRowHeight - 10) + "\"><title>variable " + std::to_string(e.number(k)) + ": TOPRI " +
             shown_fixed(total, 6) + "</title></rect>";
    } else {
      // No bar for a total that is not a number; the row still counts.
      svg += "<rect class=\"bar missing\" x=\"" + coordinate(x_of(0.0)) + "\" y=\"" + coordinate(y + 5) +
             "\" width=\"0\" height=\"" + coordinate(kRowHeight - 10) + "\"/>";
    }
    const double value_x = std::max(x_of(std::isfinite(total) ? std::max(total, 0.0) : 0.0), x_of(0.0)) + 8;
    if (const std::string why = nan_total_reason(e, k); !why.empty()) {
      // Why there is no bar, beside the row; the whole reason on hover and
      // in the warnings above the chart.
      svg += "<g class=\"no-total\"><title>" + html_escape(why) + "</title>" +
             svg_text(value_x, y + 19, "NaN: no total (0/0 agreements)", "value no-total") + "</g>";
    } else {
      svg += svg_text(value_x, y + 19, value_text(e, k, total), is_kept ? "value kept" : "value");
    }
    svg += "</g>";
  }
  if (cut) {
    const double y = kTop + static_cast<double>(kept) * kRowHeight + 2;
    svg += "<line class=\"cut\" x1=\"4\" x2=\"" + coordinate(kWidth - 4) + "\" y1=\"" + coordinate(y) +
           "\" y2=\"" + coordinate(y) + "\"/>";
    svg += svg_text(kWidth - 6, y + 13, "largest gap: the cut", "cut-label", "end");
  }
  svg += "</svg></div>";
  return svg;
}

// Every total over its rank as one line, the cut marked: the shape of the
// ranking of a wide data set at a glance.
std::string profile(const Explanation& e) {
  constexpr double kHeight = 240;
  constexpr double kLeft = 60;
  constexpr double kRight = 780;
  constexpr double kPlotTop = 30;
  constexpr double kPlotBottom = 200;
  const Axis axis = total_axis(e);
  const std::size_t p = e.variables();
  const auto x_of = [&](std::size_t rank) {
    return kLeft + (p > 1 ? static_cast<double>(rank) / static_cast<double>(p - 1) : 0.5) * (kRight - kLeft);
  };
  const auto y_of = [&](double value) {
    return kPlotBottom - (value - axis.low) / (axis.high - axis.low) * (kPlotBottom - kPlotTop);
  };
  std::string svg =
      "<div class=\"chart\">" + chart_svg_open("profile", kWidth, kHeight, "TOPRI over the ranks");
  svg += svg_text((kLeft + kRight) / 2, 14, "TOPRI of every variable over its rank", "axis-title", "middle");
  const auto ticks = std::lround((axis.high - axis.low) / axis.step);
  for (long t = 0; t <= ticks; ++t) {
    const double value = axis.low + static_cast<double>(t) * axis.step;
    const double y = y_of(value);
    svg += "<line class=\"grid\" x1=\"" + coordinate(kLeft) + "\" x2=\"" + coordinate(kRight) + "\" y1=\"" +
           coordinate(y) + "\" y2=\"" + coordinate(y) + "\"/>";
    svg += svg_text(kLeft - 6, y + 4, short_text(std::abs(value) < axis.step / 1000 ? 0.0 : value, 4), "tick",
                    "end");
  }
  std::string path;
  bool pen_down = false;
  for (std::size_t rank = 0; rank < p; ++rank) {
    const double total = e.total_at_rank(rank);
    if (!std::isfinite(total)) {
      pen_down = false;
      continue;
    }
    path += pen_down ? 'L' : 'M';
    path.append(coordinate(x_of(rank))).append(" ").append(coordinate(y_of(total)));
    pen_down = true;
  }
  svg += "<path class=\"profile-line\" d=\"" + path + "\"/>";
  const std::size_t kept = e.kept_count();
  if (kept > 0 && kept < p) {
    const double x = (x_of(kept - 1) + x_of(kept)) / 2;
    svg += "<line class=\"cut\" x1=\"" + coordinate(x) + "\" x2=\"" + coordinate(x) + "\" y1=\"" +
           coordinate(kPlotTop - 6) + "\" y2=\"" + coordinate(kPlotBottom + 4) + "\"/>";
    // The label on the side with room for it: right of the line, or left
    // of a line near the right end.
    const bool room_right = x + 150 <= kWidth;
    svg += svg_text(room_right ? x + 6 : x - 6, kPlotTop + 6,
                    std::string("the cut: ").append(std::to_string(kept)).append(" kept"), "cut-label",
                    room_right ? "start" : "end");
  }
  svg += svg_text(kLeft, kPlotBottom + 22, "rank 1", "tick");
  svg += svg_text(kRight, kPlotBottom + 22, std::string("rank ").append(std::to_string(p)), "tick", "end");
  return svg + "</svg></div>";
}

}  // namespace

std::string ranking_chart(const Explanation& e) {
  const std::size_t p = e.variables();
  if (p <= kMostBars) return bars(e, p) + ranking_list(e, p);
  const std::size_t shown = std::clamp(e.kept_count() + kBarsAfterTheCut, kLeastBars, kMostBars);
  return profile(e) + scroll_hint() + bars(e, shown) + ranking_list(e, shown) +
         "<p class=\"more\">The first " + std::to_string(shown) + " of " + std::to_string(p) +
         " variables; the JSON output holds every total.</p>";
}

}  // namespace varscreen::explain
