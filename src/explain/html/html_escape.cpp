/*
 * Copies text byte by byte, replacing those with a meaning in markup; the bytes of multi-byte
 * UTF-8 characters are all above 0x7F, so they match no case and pass unchanged.
 */
#include "explain/html/html_escape.hpp"

namespace varscreen::explain {

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\0':
        out += "&#65533;";  // a NUL is not allowed in a page
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace varscreen::explain
