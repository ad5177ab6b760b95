/*
 * Copies at most limit bytes of a text, masks control bytes and marks a cut with three dots.
 */
#include "explain/printable.hpp"

namespace varscreen::explain {

std::string printable(std::string_view text, std::size_t limit) {
  std::string out;
  for (const char c : text.substr(0, limit)) {
    // As a signed char, a byte from 0x80 up would compare below 0x20 and be masked.
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
  }
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace varscreen::explain
