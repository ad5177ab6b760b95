/*
 * Builds a PNG file as a byte string and turns bytes into base64 text. png_bytes writes the
 * signature, then has chunk frame the header, the compressed rows and an empty end mark in that
 * order, which PNG requires. Everything is appended to strings in memory, and put32 supplies the
 * big-endian numbers that PNG uses. A failed compression ends in a std::runtime_error, so no
 * partial picture is returned.
 */
#include "explain/html/png_image.hpp"

#include <zlib.h>

#include <stdexcept>

namespace varscreen::explain {

namespace {

void put32(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>((value >> 16) & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

// A chunk: length, type, data, and the CRC of type and data.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
  // The CRC covers the type as well as the data, but not the length, so both are joined in typed
  // first.
  put32(out, static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string png_bytes(const RgbImage& image) {
  std::string header;
  put32(header, image.width);
  put32(header, image.height);
  header += '\x08';                // 8 bits a sample
  header += '\x02';                // RGB
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

  // Each row: filter type 0 (none), then its pixels.
  std::string raw;
  // The caller must supply pixels with height * row_bytes bytes: the loop below copies whole rows
  // by offset.
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
  raw.reserve((row_bytes + 1) * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(image.pixels.data()) + y * row_bytes, row_bytes);
  }
  // size goes in as the room available and comes back from compress2 as the bytes used, hence the
  // resize afterwards.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string compressed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("cannot compress the heat map's picture");
  }
  compressed.resize(size);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", compressed);
  chunk(png, "IEND", "");
  return png;
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes form 24 bits, read as four digits of 6 bits. A last group of one byte, "M"
    // (0x4D), gives 19 and 16, so "TQ==".
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

}  // namespace varscreen::explain
