#pragma once
// The colours of the picture report.

#include <array>
#include <cstdint>
#include <string>

namespace varscreen::explain {

// A diverging scale for an agreement in [-1, 1], centred on 0 (white):
// shades of blue below 0, of red above; values beyond the ends take the
// end colours. "#rrggbb".
std::string diverging_colour(double value);
// The same colour as red, green and blue bytes (grey for NaN).
std::array<std::uint8_t, 3> diverging_rgb(double value);

// Whether text on diverging_colour(value) should be white for contrast.
bool needs_light_text(double value);

// The colour of cluster `label` (1..20): twenty colours told apart easily.
const char* cluster_colour(int label);

}  // namespace varscreen::explain
