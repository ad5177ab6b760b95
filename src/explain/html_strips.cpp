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

// The strip is drawn in a box of its own units and stretched to the card's
// width (its height fixed), so that it fills a phone and a desktop alike;
// it holds no text, which would stretch too.
constexpr double kWidth = 540;
constexpr double kLeft = 10;
constexpr double kRight = 530;
constexpr double kStripTop = 4;
constexpr double kStripHeight = 30;
constexpr double kHeight = 46;

// Running totals of one cluster on one variable. An empty cluster has a NaN mean, which
// order_by_mean relies on to put it last.
struct ClusterFacts {
  int size = 0;
  double sum = 0.0;
  double mean() const { return size > 0 ? sum / size : std::nan(""); }
};

// The clusters' labels in the order of their means, lowest first (empty
// clusters and NaN means last, by label), and the colour of each label:
// the colour of its place in that order, so that on every variable blue is
// the lowest cluster, orange the next, and so on.
struct ClusterOrder {
  std::vector<int> labels;          // by increasing mean
  std::vector<const char*> colour;  // by label (index 0 unused)
};

// A label outside the clusters gets grey, so an object without a valid cluster can still be drawn.
const char* colour_of(const ClusterOrder& order, int label) {
  const bool known = label >= 1 && static_cast<std::size_t>(label) < order.colour.size();
  return known ? order.colour[static_cast<std::size_t>(label)] : "#888888";
}

// With means 5, 1 and NaN for clusters 1 to 3, the labels come out as 2, 1, 3: cluster 2 takes the
// first colour, cluster 1 the second and cluster 3 the third.
ClusterOrder order_by_mean(const std::vector<ClusterFacts>& clusters) {
  ClusterOrder order;
  for (std::size_t label = 1; label < clusters.size(); ++label)
    order.labels.push_back(static_cast<int>(label));
  const auto key = [&](int label) { return clusters[static_cast<std::size_t>(label)].mean(); };
  std::stable_sort(order.labels.begin(), order.labels.end(), [&](int a, int b) {
    const double ma = key(a);
    const double mb = key(b);
    // NaN compares false with everything, which would break the consistent order that sorting
    // requires, so it is ranked explicitly after all numbers. Two NaN means count as equal, and
    // the stable sort then leaves them by label.
    if (std::isnan(mb)) return !std::isnan(ma);
    return !std::isnan(ma) && ma < mb;
  });
  // One entry more than there are clusters, so that a label is its own index.
  order.colour.assign(clusters.size(), cluster_colour(1));
  for (std::size_t place = 0; place < order.labels.size(); ++place)
    order.colour[static_cast<std::size_t>(order.labels[place])] = cluster_colour(static_cast<int>(place) + 1);
  return order;
}

// Draws one variable's values as ticks, with the means below them and the lowest and highest value
// as HTML text under the SVG. It passes over the values twice, because the range must be known
// before a tick can be placed.
std::string strip_svg(const Explanation& e, int variable, const std::vector<ClusterFacts>& clusters,
                      const ClusterOrder& order) {
  const Screening& result = *e.result;
  double low = INFINITY;
  double high = -INFINITY;
  for (int i = 1; i <= result.working_objects; ++i) {
    const double value = e.working_value(i, variable);
    if (!std::isfinite(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  std::string svg = "<svg class=\"strip\" viewBox=\"0 0 " + coordinate(kWidth) + " " + coordinate(kHeight) +
                    "\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"values coloured by cluster\">";
  svg += "<rect class=\"strip-ground\" x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(kStripTop) +
         "\" width=\"" + coordinate(kRight - kLeft) + "\" height=\"" + coordinate(kStripHeight) + "\"/>";
  // The infinities set above survive only if no finite value was found; there is then no scale, so
  // the ground is returned alone.
  if (low > high) return svg + "</svg><div class=\"strip-ends\"><span>no finite value</span></div>";
  const double span = high > low ? high - low : 1.0;
  const auto x_of = [&](double value) {
    // If all finite values are equal they have no spread to scale, and they go to the middle, 270.
    return high > low ? kLeft + (value - low) / span * (kRight - kLeft) : (kLeft + kRight) / 2;
  };
  for (int i = 1; i <= result.working_objects; ++i) {
    const double value = e.working_value(i, variable);
    if (!std::isfinite(value)) continue;
    // Half the tick's width of 1.5 is taken off, so that the tick is centred on its value.
    svg += "<rect class=\"tick-mark\" x=\"" + coordinate(x_of(value) - 0.75) + "\" y=\"" +
           coordinate(kStripTop) + "\" width=\"1.5\" height=\"" + coordinate(kStripHeight) + "\" fill=\"" +
           colour_of(order, result.labels(i, variable)) + "\"/>";
  }
  // Each cluster's mean, as a marker below the strip.
  for (std::size_t label = 1; label < clusters.size(); ++label) {
    if (clusters[label].size == 0) continue;
    const double mean = clusters[label].sum / clusters[label].size;
    // One value that is not finite makes the cluster's sum not finite too, and its marker is left
    // out. A finite mean lies between low and high, so its marker stays within the strip.
    if (!std::isfinite(mean)) continue;
    const double x = x_of(mean);
    const double top = kStripTop + kStripHeight + 2;
    // A triangle with its tip at the mean: it starts 2 below the strip, at 36, and is 8 high,
    // ending at 44 in a box of 46.
    svg += "<path class=\"mean\" d=\"M" + coordinate(x) + " " + coordinate(top) + " l-5 8 h10 z\" fill=\"" +
           order.colour[label] + "\"/>";
  }
  return svg + "</svg><div class=\"strip-ends\"><span>" + short_text(low, 4) + "</span><span>" +
         short_text(high, 4) + "</span></div>";
}

// Tallies the clusters first, since their means decide the colours, then writes the heading, the
// strip and the list of clusters.
std::string strip_card(const Explanation& e, int rank) {
  const Screening& result = *e.result;
  const int variable = result.ranking.order(rank);
  const bool kept = rank <= result.kept_count;
  // Slot 0 stays empty, so that labels from 1 to ncl index the vector directly.
  std::vector<ClusterFacts> clusters(static_cast<std::size_t>(e.header.ncl) + 1);
  int not_finite = 0;
  for (int i = 1; i <= result.working_objects; ++i) {
    const double value = e.working_value(i, variable);
    const int label = result.labels(i, variable);
    // A value with another label joins no cluster's size or mean, but strip_svg still draws it if
    // it is finite.
    if (label >= 1 && label <= e.header.ncl) {
      clusters[static_cast<std::size_t>(label)].size += 1;
      // Values that are not finite are added as well, so size counts all objects with this label.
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
  // One order serves the ticks, the mean markers and the swatches below, which keeps their colours
  // in agreement.
  const ClusterOrder order = order_by_mean(clusters);
  html += strip_svg(e, variable, clusters, order);
  html += "<ul class=\"clusters\" aria-label=\"clusters by increasing mean\">";
  for (const int label : order.labels) {
    const ClusterFacts& facts = clusters[static_cast<std::size_t>(label)];
    html += "<li><span class=\"swatch\" style=\"background:" + std::string(colour_of(order, label)) +
            "\"></span>cluster " + std::to_string(label) + ": " + std::to_string(facts.size);
    // An empty cluster stays in the list with size 0, but has no mean to show.
    if (facts.size > 0) html += ", mean " + short_text(facts.mean(), 4);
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

// The cards follow the ranking, so those of the kept variables come first.
std::string cluster_strips(const Explanation& e) {
  std::string html = "<div class=\"strips\">";
  for (int rank = 1; rank <= e.header.nvar; ++rank) html += strip_card(e, rank);
  return html + "</div>";
}

}  // namespace varscreen::explain
