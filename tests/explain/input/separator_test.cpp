/*
 * Checks the two ways to a Separator: detect_separator guesses it from the start of a text, and
 * separator_from_text maps what the user typed, giving no value for what it refuses.
 */
#include "explain/input/separator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varscreen::explain {
namespace {

TEST(Separator, FoundFromTheFirstLines) {
  struct Case {
    std::string text;
    Separator separator;
  };
  // In the third case semicolons give two cells on each line, while commas would give one and then
  // three. A last line cut short does not spoil the guess, and a text with no separator at all
  // counts as Comma.
  const std::vector<Case> cases = {
      {"a,b\n1,2\n", Separator::Comma},
      {"\"x, y\",b\n1,2\n", Separator::Comma},
      {"a;b\n1,5;2,5\n3,5;4,5\n", Separator::Semicolon},
      {"a b\tc\n1\t2\n", Separator::Tab},
      {"a\tb\n1\t\n", Separator::Tab},  // an empty cell
      {"1.0 nan\n2.0  3.0\n", Separator::Blanks},
      {"\"a\" \"b\"\n\"r 1\" 1 2\n", Separator::Blanks},  // a header one cell short
      {",a,b\n0,1,2\n", Separator::Comma},
      {"x\n1\n2\n", Separator::Comma},  // one column
      {"a;b;c\n1;2;3\n4;5;6\nlast line cut", Separator::Semicolon},
      {"", Separator::Comma},
  };
  // The names are compared, not the enum values, so that a failure shows which separator was
  // found.
  for (const Case& c : cases) {
    EXPECT_EQ(separator_name(detect_separator(c.text)), separator_name(c.separator)) << c.text;
  }
}

TEST(Separator, NamedOnTheCommandLine) {
  EXPECT_EQ(separator_from_text("comma"), Separator::Comma);
  EXPECT_EQ(separator_from_text(";"), Separator::Semicolon);
  EXPECT_EQ(separator_from_text("tab"), Separator::Tab);
  EXPECT_EQ(separator_from_text("\\t"), Separator::Tab);
  EXPECT_EQ(separator_from_text("blanks"), Separator::Blanks);
  // Any other one character, a pipe by name too; never a quote or a line end.
  EXPECT_EQ(separator_from_text("pipe"), Separator::Other);
  EXPECT_EQ(separator_from_text("|"), Separator::Other);
  EXPECT_EQ(separator_from_text(":"), Separator::Other);
  // A colon is accepted as a character but not by its name, unlike the pipe.
  for (const char* refused : {"\"", "\n", "\r", "ab", "colon"})
    EXPECT_FALSE(separator_from_text(refused).has_value()) << refused;
}

}  // namespace
}  // namespace varscreen::explain
