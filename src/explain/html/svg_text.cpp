/*
 * Builds SVG and HTML fragments as strings for the charts to join. Numbers pass through
 * coordinate, and visible text and labels through html_escape, while class names and anchors are
 * inserted as they are and must be plain words. chart_svg_open leaves its element open, so the
 * caller has to append the closing tag. The two UTF-8 helpers count and cut by characters, not
 * bytes.
 */
#include "explain/html/svg_text.hpp"

#include <charconv>

#include "explain/html/html_escape.hpp"

namespace varscreen::explain {

std::string coordinate(double value) {
  char buffer[32];
  // to_chars ignores the locale, so the decimal mark stays a point, as SVG needs.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  return std::string(buffer, result.ptr);
}

std::string svg_text(double x, double y, std::string_view text, std::string_view css_class,
                     std::string_view anchor) {
  std::string out = "<text x=\"";
  out += coordinate(x);
  out += "\" y=\"";
  out += coordinate(y);
  out += "\"";
  if (!css_class.empty()) out += " class=\"" + std::string(css_class) + "\"";
  if (anchor != "start") out += " text-anchor=\"" + std::string(anchor) + "\"";
  out += '>';
  out += html_escape(text);
  out += "</text>";
  return out;
}

std::string chart_svg_open(std::string_view css_class, double width, double height, std::string_view label) {
  // 11 px * 0.85 = 9.35 px, the smallest text on a narrow screen.
  constexpr double kLeastScale = 0.85;
  std::string out = "<svg class=\"";
  out += css_class;
  out += "\" viewBox=\"0 0 " + coordinate(width) + " " + coordinate(height) +
         "\" style=\"max-width:" + coordinate(width) + "px;min-width:" + coordinate(width * kLeastScale) +
         "px\" role=\"img\" aria-label=\"";
  out += html_escape(label);
  out += "\">";
  return out;
}

std::string scroll_hint() {
  return "<p class=\"scroll-hint\">\u2194 The chart is wider than the screen: scroll it sideways to see all "
         "of it.</p>";
}

std::size_t utf8_length(std::string_view text) {
  std::size_t characters = 0;
  for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return characters;
}

std::string shortened(std::string_view text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte 10xxxxxx continues a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The check waits for the start of one character more, so text of exactly limit characters
    // comes back whole: "abc" stays "abc" at 3 and becomes "ab…" at 2.
    if (characters == limit) return std::string(text.substr(0, i)) + "\u2026";
    ++characters;
  }
  return std::string(text);
}

}  // namespace varscreen::explain
