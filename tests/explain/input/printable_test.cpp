/*
 * Compares printable() with the text expected for control characters, backslashes and cuts at a
 * limit, so that any input can be quoted in a one-line message.
 */
#include "explain/input/printable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varscreen::explain {
namespace {

TEST(Printable, ShowsControlCharactersAsEscapesAndCutsWholeCharacters) {
  struct Case {
    std::string text;
    // Counted in bytes of the text, without the three dots: "abcdef" within 3 gives "abc...", six
    // bytes long.
    std::size_t limit;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain", 60, "plain"},
      {"a\tb\nc\rd", 60, "a\\tb\\nc\\rd"},
      {"\x1b[31mred\x7f", 60, "\\x1b[31mred\\x7f"},
      {"back\\slash", 60, "back\\\\slash"},
      {"abcdef", 3, "abc..."},
      // "é" is two bytes, "€" three, "𝄞" four: a cut inside one keeps the
      // character out whole.
      {"caf\xC3\xA9", 4, "caf..."},
      {"caf\xC3\xA9", 5, "caf\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC..."},
      {"\xF0\x9D\x84\x9Ex", 3, "..."},
      {"\xF0\x9D\x84\x9Ex", 4, "\xF0\x9D\x84\x9E..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printable(c.text, c.limit), c.shown) << c.text << " within " << c.limit;
  }
}

}  // namespace
}  // namespace varscreen::explain
