// The per-variable cluster strips of the picture report.

#include <algorithm>
#include <cmath>
#include <vector>

#include "explain/colours.hpp"
#include "explain/html_escape.hpp"
#include "explain/html_sections.hpp"
#include "explain/number_text.hpp"
#include "explain/svg_text.hpp"

namespace varscreen::explain {

namespace {

constexpr double kWidth = 540;
constexpr double kLeft = 10;
constexpr double kRight = 530;
constexpr double kStripTop = 4;
constexpr double kStripHeight = 30;

struct ClusterFacts {
  int size = 0;
  double sum = 0.0;
};

std::string strip_svg(const Explanation& e, int variable, const std::vector<ClusterFacts>& clusters) {
  const Screening& result = *e.result;
  double low = INFINITY;
  double high = -INFINITY;
  for (int i = 1; i <= result.working_objects; ++i) {
    const double value = e.working_value(i, variable);
    if (!std::isfinite(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  std::string svg = "<svg class=\"strip\" viewBox=\"0 0 " + coordinate(kWidth) + " 62\" role=\"img\">";
  svg += "<rect class=\"strip-ground\" x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(kStripTop) +
         "\" width=\"" + coordinate(kRight - kLeft) + "\" height=\"" + coordinate(kStripHeight) + "\"/>";
  if (low > high) {
    svg += svg_text(kWidth / 2, 24, "no finite value", "tick", "middle");
    return svg + "</svg>";
  }
  const double span = high > low ? high - low : 1.0;
  const auto x_of = [&](double value) {
    return high > low ? kLeft + (value - low) / span * (kRight - kLeft) : (kLeft + kRight) / 2;
  };
  for (int i = 1; i <= result.working_objects; ++i) {
    const double value = e.working_value(i, variable);
    if (!std::isfinite(value)) continue;
    svg += "<rect class=\"tick-mark\" x=\"" + coordinate(x_of(value) - 0.75) + "\" y=\"" +
           coordinate(kStripTop) + "\" width=\"1.5\" height=\"" + coordinate(kStripHeight) + "\" fill=\"" +
           cluster_colour(result.labels(i, variable)) + "\"/>";
  }
  // Each cluster's mean, as a marker below the strip.
  for (std::size_t label = 1; label < clusters.size(); ++label) {
    if (clusters[label].size == 0) continue;
    const double mean = clusters[label].sum / clusters[label].size;
    if (!std::isfinite(mean)) continue;
    const double x = x_of(mean);
    const double top = kStripTop + kStripHeight + 2;
    svg += "<path class=\"mean\" d=\"M" + coordinate(x) + " " + coordinate(top) + " l-5 8 h10 z\" fill=\"" +
           cluster_colour(static_cast<int>(label)) + "\"/>";
  }
  svg += svg_text(kLeft, 60, short_text(low, 4), "tick");
  svg += svg_text(kRight, 60, short_text(high, 4), "tick", "end");
  return svg + "</svg>";
}

std::string strip_card(const Explanation& e, int rank) {
  const Screening& result = *e.result;
  const int variable = result.ranking.order(rank);
  const bool kept = rank <= result.kept_count;
  std::vector<ClusterFacts> clusters(static_cast<std::size_t>(e.header.ncl) + 1);
  int not_finite = 0;
  for (int i = 1; i <= result.working_objects; ++i) {
    const double value = e.working_value(i, variable);
    const int label = result.labels(i, variable);
    if (label >= 1 && label <= e.header.ncl) {
      clusters[static_cast<std::size_t>(label)].size += 1;
      clusters[static_cast<std::size_t>(label)].sum += value;
    }
    if (!std::isfinite(value)) ++not_finite;
  }

  std::string html = std::string("<div class=\"strip-card") + (kept ? " kept" : "") + "\">";
  html += "<h3><span class=\"rank\">" + std::to_string(rank) + "</span> ";
  if (e.named(variable)) {
    html += html_escape(e.name(variable)) + " <span class=\"variable\">variable " + std::to_string(variable) +
            "</span>";
  } else {
    html += "variable " + std::to_string(variable);
  }
  if (kept) html += " <span class=\"badge\">kept</span>";
  html += "</h3>";
  html += strip_svg(e, variable, clusters);
  html += "<ul class=\"clusters\">";
  for (std::size_t label = 1; label < clusters.size(); ++label) {
    const ClusterFacts& facts = clusters[label];
    html += "<li><span class=\"swatch\" style=\"background:" +
            std::string(cluster_colour(static_cast<int>(label))) + "\"></span>" + std::to_string(label) +
            ": " + std::to_string(facts.size);
    if (facts.size > 0) html += ", mean " + short_text(facts.sum / facts.size, 4);
    html += "</li>";
  }
  html += "</ul>";
  if (not_finite > 0) {
    html += "<p class=\"note\">" + std::to_string(not_finite) + " value" + (not_finite == 1 ? "" : "s") +
            " not finite (not drawn)</p>";
  }
  return html + "</div>";
}

}  // namespace

std::string cluster_strips(const Explanation& e) {
  std::string html = "<div class=\"strips\">";
  for (int rank = 1; rank <= e.header.nvar; ++rank) html += strip_card(e, rank);
  return html + "</div>";
}

}  // namespace varscreen::explain
