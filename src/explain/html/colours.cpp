/*
 * Turns an agreement into a colour by mixing linearly from a near-white centre towards blue or
 * red, and a cluster label into an entry of a fixed palette. The text form is built from the byte
 * form, so SVG cells and picture pixels match.
 */
#include "explain/html/colours.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace varscreen::explain {

namespace {

struct Rgb {
  double r, g, b;
};

// The ends and the centre of the diverging scale.
constexpr Rgb kNegative{33, 102, 172};
constexpr Rgb kCentre{247, 247, 247};
constexpr Rgb kPositive{178, 24, 43};

Rgb mix(const Rgb& from, const Rgb& to, double t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

constexpr std::array<const char*, 20> kClusterColours = {
    "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2",
    "#7f7f7f", "#bcbd22", "#17becf", "#aec7e8", "#ffbb78", "#98df8a", "#ff9896",
    "#c5b0d5", "#c49c94", "#f7b6d2", "#393b79", "#dbdb8d", "#9edae5"};

}  // namespace

std::array<std::uint8_t, 3> diverging_rgb(double value) {
  // Tested first, because clamp lets NaN through and lround has no defined result for it.
  if (std::isnan(value)) return {0xbd, 0xbd, 0xbd};
  const double t = std::clamp(value, -1.0, 1.0);
  // For -0.5 this goes half way to blue: (140, 174.5, 209.5), rounded to 140, 175, 210, or
  // "#8cafd2".
  const Rgb colour = t < 0 ? mix(kCentre, kNegative, -t) : mix(kCentre, kPositive, t);
  return {static_cast<std::uint8_t>(std::lround(colour.r)), static_cast<std::uint8_t>(std::lround(colour.g)),
          static_cast<std::uint8_t>(std::lround(colour.b))};
}

std::string diverging_colour(double value) {
  const auto rgb = diverging_rgb(value);
  char text[8];
  (void)std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

bool needs_light_text(double value) {
  return std::abs(value) > 0.55;
}

const char* cluster_colour(int label) {
  // Labels below 1 take the first colour, and 21 wraps round to it: 20 % 20 = 0.
  const int index = (std::max(label, 1) - 1) % static_cast<int>(kClusterColours.size());
  return kClusterColours[static_cast<std::size_t>(index)];
}

}  // namespace varscreen::explain
