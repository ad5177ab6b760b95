#pragma once
// A picture as a PNG file in memory, for the heat map of a wide data set,
// which would take too many SVG cells.

#include <cstdint>
#include <string>
#include <vector>

namespace varscreen::explain {

// An 8-bit RGB picture, row by row, 3 bytes a pixel.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The bytes of a PNG file holding `image` (zlib-compressed, no filter).
std::string png_bytes(const RgbImage& image);

// `bytes` in base64, for a data: URL.
std::string base64(const std::string& bytes);

}  // namespace varscreen::explain
