// The per-variable cluster strips of the picture report.

#include <algorithm>
#include <cmath>
#include <vector>

#include "explain/html/colours.hpp"
#include "explain/html/html_escape.hpp"
#include "explain/html/html_sections.hpp"
#include "explain/html/svg_text.hpp"
#include "explain/report/number_text.hpp"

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
// A wide data set shows this many strips, or the kept variables and a few
// more, but never more than kMostKeptStrips.
constexpr std::size_t kMostStrips = 24;
constexpr std::size_t kMostKeptStrips = 60;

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

const char* colour_of(const ClusterOrder& order, int label) {
  const bool known = label >= 1 && static_cast<std::size_t>(label) < order.colour.size();
  return known ? order.colour[static_cast<std::size_t>(label)] : "#888888";
}

ClusterOrder order_by_mean(const std::vector<ClusterFacts>& clusters) {
  ClusterOrder order;
  for (std::size_t label = 1; label < clusters.size(); ++label)
    order.labels.push_back(static_cast<int>(label));
  const auto key = [&](int label) { return clusters[static_cast<std::size_t>(label)].mean(); };
  std::stable_sort(order.labels.begin(), order.labels.end(), [&](int a, int b) {
    const double ma = key(a);
    const double mb = key(b);
    if (std::isnan(mb)) return !std::isnan(ma);
    return !std::isnan(ma) && ma < mb;
  });
  order.colour.assign(clusters.size(), cluster_colour(1));
  for (std::size_t place = 0; place < order.labels.size(); ++place)
    order.colour[static_cast<std::size_t>(order.labels[place])] = cluster_colour(static_cast<int>(place) + 1);
  return order;
}

std::string strip_svg(const Explanation& e, std::size_t k, const std::vector<ClusterFacts>& clusters,
                      const ClusterOrder& order) {
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t i = 0; i < e.working(); ++i) {
    const double value = e.value(i, k);
    if (!std::isfinite(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  std::string svg = "<svg class=\"strip\" viewBox=\"0 0 " + coordinate(kWidth) + " " + coordinate(kHeight) +
                    "\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"values coloured by cluster\">";
  svg += "<rect class=\"strip-ground\" x=\"" + coordinate(kLeft) + "\" y=\"" + coordinate(kStripTop) +
         "\" width=\"" + coordinate(kRight - kLeft) + "\" height=\"" + coordinate(kStripHeight) + "\"/>";
  if (low > high) return svg + "</svg><div class=\"strip-ends\"><span>no finite value</span></div>";
  const double span = high > low ? high - low : 1.0;
  const auto x_of = [&](double value) {
    return high > low ? kLeft + (value - low) / span * (kRight - kLeft) : (kLeft + kRight) / 2;
  };
  // One path of ticks per cluster, and a tick once per tenth of a unit
  // of the strip (the precision coordinates are written to): a short page
  // even for millions of objects.
  std::vector<std::string> ticks(clusters.size());
  const auto places = static_cast<std::size_t>((kRight - kLeft) * 10) + 1;
  std::vector<std::vector<bool>> drawn(clusters.size());
  for (std::size_t i = 0; i < e.working(); ++i) {
    const double value = e.value(i, k);
    const auto label = static_cast<std::size_t>(e.label(i, k));
    if (!std::isfinite(value) || label < 1 || label >= clusters.size()) continue;
    const double x = x_of(value);
    const auto place = std::min(places - 1, static_cast<std::size_t>(std::lround((x - kLeft) * 10)));
    if (drawn[label].empty()) drawn[label].resize(places);
    if (drawn[label][place]) continue;
    drawn[label][place] = true;
    ticks[label].append("M").append(coordinate(x)).append(" ").append(coordinate(kStripTop));
    ticks[label].append("v").append(coordinate(kStripHeight));
  }
  for (std::size_t label = 1; label < clusters.size(); ++label) {
    if (ticks[label].empty()) continue;
    svg += "<path class=\"tick-marks\" stroke=\"" + std::string(order.colour[label]) +
           "\" stroke-width=\"1.5\" d=\"" + ticks[label] + "\"/>";
  }
  // Each cluster's mean, as a marker below the strip.
  for (std::size_t label = 1; label < clusters.size(); ++label) {
    if (clusters[label].size == 0) continue;
    const double mean = clusters[label].sum / clusters[label].size;
    if (!std::isfinite(mean)) continue;
    const double x = x_of(mean);
    const double top = kStripTop + kStripHeight + 2;
    svg += "<path class=\"mean\" d=\"M" + coordinate(x) + " " + coordinate(top) + " l-5 8 h10 z\" fill=\"" +
           order.colour[label] + "\"/>";
  }
  return svg + "</svg><div class=\"strip-ends\"><span>" + short_text(low, 4) + "</span><span>" +
         short_text(high, 4) + "</span></div>";
}

std::string strip_card(const Explanation& e, std::size_t rank) {
  const std::size_t k = e.at_rank(rank);
  const bool kept = e.is_selected(k);
  std::vector<ClusterFacts> clusters(static_cast<std::size_t>(e.clusters) + 1);
  int not_finite = 0;
  for (std::size_t i = 0; i < e.working(); ++i) {
    const double value = e.value(i, k);
    const int label = e.label(i, k);
    if (label >= 1 && label <= e.clusters) {
      clusters[static_cast<std::size_t>(label)].size += 1;
      clusters[static_cast<std::size_t>(label)].sum += value;
    }
    if (!std::isfinite(value)) ++not_finite;
  }

  std::string html = std::string("<div class=\"strip-card") + (kept ? " kept" : "") + "\">";
  html += "<h3><span class=\"rank\">" + std::to_string(rank + 1) + "</span> ";
  if (e.named(k)) {
    html += html_escape(e.name(k)) + " <span class=\"variable\">variable " + std::to_string(e.number(k)) +
            "</span>";
  } else {
    html += "variable " + std::to_string(e.number(k));
  }
  if (kept) html += " <span class=\"badge\">selected</span>";
  html += "</h3>";
  const ClusterOrder order = order_by_mean(clusters);
  html += strip_svg(e, k, clusters, order);
  html += "<ul class=\"clusters\" aria-label=\"clusters by increasing mean\">";
  for (const int label : order.labels) {
    const ClusterFacts& facts = clusters[static_cast<std::size_t>(label)];
    html += "<li><span class=\"swatch\" style=\"background:" + std::string(colour_of(order, label)) +
            "\"></span>cluster " + std::to_string(label) + ": " + std::to_string(facts.size);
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

std::string cluster_strips(const Explanation& e) {
  // Every variable of a narrow data set; of a wide one, the kept variables
  // and the next ones up to a page's worth.
  const std::size_t p = e.variables();
  const std::size_t shown =
      p <= kMostStrips ? p : std::min({p, kMostKeptStrips, std::max(kMostStrips, e.kept_count() + 4)});
  std::string html = "<div class=\"strips\">";
  for (std::size_t rank = 0; rank < shown; ++rank) html += strip_card(e, rank);
  html += "</div>";
  if (shown < p) {
    html += "<p class=\"more\">The first " + std::to_string(shown) + " of " + std::to_string(p) +
            " variables in rank order; the JSON output holds every variable's clusters.</p>";
  }
  return html;
}

}  // namespace varscreen::explain
