/*
 * Guesses which character splits a table by counting cells per line under each candidate and
 * looking for a count that stays the same down the lines. Blank lines are dropped first, so the
 * first line kept stands for a possible header and the second sets the width that the others must
 * match. The rest maps separators to and from the words users type.
 */
#include "explain/input/separator.hpp"

#include <array>
#include <cstddef>
#include <vector>

namespace varscreen::explain {

namespace {

constexpr std::size_t kLinesLooked = 20;

// The cells of one line split by `separator`, quoted text taken whole.
std::size_t cells_in(std::string_view line, Separator separator) {
  const char mark = separator == Separator::Comma ? ',' : separator == Separator::Semicolon ? ';' : '\t';
  std::size_t cells = 0;
  bool quoted = false;
  bool in_cell = false;  // blanks only: inside a run of non-blanks
  if (separator != Separator::Blanks) cells = 1;
  for (const char c : line) {
    // A doubled quote inside quoted text flips this twice, so the text after it still counts as
    // quoted.
    if (c == '"') quoted = !quoted;
    if (quoted) {
      // A quoted cell may open a run of non-blanks, so it is counted here, before the blank test
      // below is skipped.
      if (separator == Separator::Blanks && !in_cell) {
        in_cell = true;
        ++cells;
      }
      continue;
    }
    if (separator == Separator::Blanks) {
      const bool blank = c == ' ' || c == '\t';
      if (!blank && !in_cell) ++cells;
      in_cell = !blank;
    } else if (c == mark) {
      ++cells;
    }
  }
  return cells;
}

std::vector<std::string_view> first_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size() && lines.size() < kLinesLooked) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back(line);
    // Steps over one character only: the LF of a CR LF then yields an empty line, which the blank
    // test drops.
    at = end + 1;
  }
  // A last line cut where the look ahead ended says nothing about its cells.
  if (lines.size() > 1 && !text.empty() && text.back() != '\n' && text.back() != '\r') lines.pop_back();
  return lines;
}

}  // namespace

Separator detect_separator(std::string_view text) {
  const std::vector<std::string_view> lines = first_lines(text);
  constexpr std::array<Separator, 4> kOrder = {Separator::Tab, Separator::Semicolon, Separator::Comma,
                                               Separator::Blanks};
  if (lines.empty()) return Separator::Comma;
  Separator widest = Separator::Comma;
  std::size_t widest_cells = 1;
  for (const Separator separator : kOrder) {
    const std::size_t first = cells_in(lines.front(), separator);
    const std::size_t body = lines.size() > 1 ? cells_in(lines[1], separator) : first;
    // A header "a b" above "r1 1 2" gives first 2 and body 3 for blanks, which passes as a header
    // without a name for the row names.
    bool same = body > 1 && (first == body || first + 1 == body);
    for (std::size_t k = 2; k < lines.size() && same; ++k) same = cells_in(lines[k], separator) == body;
    if (same) return separator;
    // Strictly more, so a tie keeps the earlier candidate, and a line that nothing splits leaves
    // the comma.
    if (first > widest_cells) {
      widest = separator;
      widest_cells = first;
    }
  }
  return widest;
}

std::string separator_name(Separator separator) {
  switch (separator) {
    case Separator::Comma:
      return "comma";
    case Separator::Semicolon:
      return "semicolon";
    case Separator::Tab:
      return "tab";
    case Separator::Blanks:
      return "blanks";
    case Separator::Other:
      return "the given character";
  }
  return "comma";
}

std::optional<Separator> separator_from_text(std::string_view text) {
  if (text == "comma" || text == ",") return Separator::Comma;
  if (text == "semicolon" || text == ";") return Separator::Semicolon;
  if (text == "tab" || text == "\t" || text == "\\t") return Separator::Tab;
  if (text == "blanks" || text == "space" || text == " ") return Separator::Blanks;
  if (text == "pipe" || (text.size() == 1 && text != "\"" && text != "\n" && text != "\r"))
    return Separator::Other;
  return std::nullopt;
}

}  // namespace varscreen::explain
