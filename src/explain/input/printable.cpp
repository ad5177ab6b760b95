#include "explain/input/printable.hpp"

namespace varscreen::explain {

namespace {

bool continues_a_character(char c) {
  return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

void append_escaped(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  switch (c) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7f) {
    constexpr const char* kHex = "0123456789abcdef";
    out += "\\x";
    out.push_back(kHex[byte >> 4U]);
    out.push_back(kHex[byte & 0xFU]);
    return;
  }
  out.push_back(c);
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Back to the first byte of the character the cut would split (a UTF-8
  // character has at most three bytes after its first).
  for (int back = 0; back < 3 && end > 0 && continues_a_character(text[end]); ++back) --end;
  return text.substr(0, end);
}

std::string printable(std::string_view text, std::size_t limit) {
  std::string out;
  for (const char c : utf8_prefix(text, limit)) append_escaped(out, c);
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace varscreen::explain
