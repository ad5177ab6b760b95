/*
 * Feeds single cells to read_cell and checks whether each is a number, a missing value or text
 * and, for a number, that the double is exact. The cases sit close to the borders between the
 * three kinds.
 */
#include "explain/input/table_cell.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace varscreen::explain {
namespace {

TEST(TableCell, NumbersMissingValuesAndText) {
  struct Case {
    std::string text;
    // Changes what a comma means: "1,5" is 1.5 with it and text without it. It does not turn the
    // point into a thousands separator, so "1.234,5" stays text.
    bool decimal_comma;
    CellKind kind;
    double value;  // when a number
  };
  // A number too large or too small for a double, as 1e999 or 1e-400, is text, not an infinity or
  // 0, while 4.9e-324, the smallest double above 0, is still a number. Words count as missing when
  // the whole cell matches: "nan(123)" does, "NAN2" and "infinite" do not.
  const std::vector<Case> cases = {
      {"1", false, CellKind::Number, 1.0},
      {"-1.5e-3", false, CellKind::Number, -1.5e-3},
      {"1E5", false, CellKind::Number, 1e5},
      {".5", false, CellKind::Number, 0.5},
      {"5.", false, CellKind::Number, 5.0},
      {"-0", false, CellKind::Number, -0.0},
      {"4.9e-324", false, CellKind::Number, 4.9e-324},
      {"1,5", true, CellKind::Number, 1.5},
      {"-0,25", true, CellKind::Number, -0.25},
      // Missing: empty, the words tables write, and what reads as NaN or
      // an infinity.
      {"", false, CellKind::Missing, 0},
      {"NA", false, CellKind::Missing, 0},
      {"na", false, CellKind::Missing, 0},
      {"N/A", false, CellKind::Missing, 0},
      {"#N/A", false, CellKind::Missing, 0},
      {"NULL", false, CellKind::Missing, 0},
      {"None", false, CellKind::Missing, 0},
      {".", false, CellKind::Missing, 0},
      {"nan", false, CellKind::Missing, 0},
      {"-nan", false, CellKind::Missing, 0},
      {"NaN", false, CellKind::Missing, 0},
      {"nan(123)", false, CellKind::Missing, 0},
      {"inf", false, CellKind::Missing, 0},
      {"-Inf", false, CellKind::Missing, 0},
      {"Infinity", false, CellKind::Missing, 0},
      {"INFINITY", true, CellKind::Missing, 0},
      // Text.
      {"+1", false, CellKind::Text, 0},
      {"1,5", false, CellKind::Text, 0},
      {"1.234,5", true, CellKind::Text, 0},
      {"1,2,3", true, CellKind::Text, 0},
      {"0x10", false, CellKind::Text, 0},
      {"1e999", false, CellKind::Text, 0},
      {"1e-400", false, CellKind::Text, 0},
      {"1 ", false, CellKind::Text, 0},
      {"1.5d0", false, CellKind::Text, 0},
      {"infinite", false, CellKind::Text, 0},
      {"NAN2", false, CellKind::Text, 0},
      {"setosa", false, CellKind::Text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'" + (c.decimal_comma ? " with decimal commas" : ""));
    const Cell cell = read_cell(c.text, c.decimal_comma);
    EXPECT_EQ(cell.kind, c.kind);
    if (c.kind == CellKind::Number) {
      // The bits are compared because -0.0 == 0.0 holds: a lost sign in the "-0" case would pass a
      // plain comparison.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(cell.value), std::bit_cast<std::uint64_t>(c.value));
    }
  }
}

}  // namespace
}  // namespace varscreen::explain
