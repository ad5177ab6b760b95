#include "explain/report/kept_table.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "explain/app/kept_names.hpp"
#include "explain/explain_fixture.hpp"
#include "explain/input/cell_texts.hpp"
#include "explain/input/data_set.hpp"
#include "explain/input/input_stream.hpp"
#include "explain/input/table_reader.hpp"

namespace varscreen::explain {
namespace {

std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

CellTexts cells_of(std::size_t width, const std::vector<std::string>& texts) {
  CellTexts cells(width, 1000);
  for (const std::string& text : texts) EXPECT_TRUE(cells.push_back(text));
  return cells;
}

std::vector<std::string> all_of(const CellTexts& cells) {
  std::vector<std::string> texts;
  for (std::size_t row = 0; row < cells.rows(); ++row) {
    for (std::size_t column = 0; column < cells.width(); ++column) texts.emplace_back(cells.at(row, column));
  }
  return texts;
}

TEST(KeptTable, CellTextsKeepTheChosenRowsAndColumnsInPlace) {
  // Three rows of three cells of different lengths, some empty.
  const std::vector<std::string> texts = {"a", "bb", "", "dddd", "e", "ff", "", "hhh", "i"};
  struct Case {
    std::vector<bool> rows;
    std::vector<std::size_t> columns;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {{true, true, true}, {0, 1, 2}, texts},
      {{true, false, true}, {0, 1, 2}, {"a", "bb", "", "", "hhh", "i"}},
      {{true, true, true}, {1}, {"bb", "e", "hhh"}},
      {{false, true, true}, {0, 2}, {"dddd", "ff", "", "i"}},
      {{false, false, false}, {0, 1}, {}},
      {{true, true, true}, {}, {}},
  };
  for (const Case& c : cases) {
    CellTexts cells = cells_of(3, texts);
    cells.retain(c.rows, c.columns);
    EXPECT_EQ(cells.width(), c.columns.size());
    EXPECT_EQ(all_of(cells), c.kept);
    std::size_t bytes = 0;
    for (const std::string& text : c.kept) bytes += text.size();
    EXPECT_EQ(cells.bytes(), bytes);
  }
}

TEST(KeptTable, CellTextsRefuseTheCellPastTheCap) {
  CellTexts cells(2, 5);
  EXPECT_TRUE(cells.push_back("12"));
  EXPECT_TRUE(cells.push_back("345"));
  EXPECT_FALSE(cells.push_back("6"));
  EXPECT_TRUE(cells.push_back(""));
  EXPECT_EQ(cells.bytes(), 5U);
  EXPECT_EQ(all_of(cells), (std::vector<std::string>{"12", "345"}));
}

TEST(KeptTable, NamedAfterTheInputsAsCsvAndNeverTheSame) {
  EXPECT_EQ(kept_names({"CLUSDAT"}), (std::vector<std::string>{"CLUSDAT.csv"}));
  EXPECT_EQ(
      kept_names({"a/iris.csv", "b/iris.csv", "iris.tsv.gz", "wine.txt", "c/CLUSDAT", "-"}),
      (std::vector<std::string>{"iris.csv", "iris-2.csv", "iris-3.csv", "wine.csv", "CLUSDAT.csv", "-.csv"}));
  // A name that looks like a made-unique one is not overwritten either.
  EXPECT_EQ(kept_names({"d-2.csv", "d.csv", "d.tsv"}),
            (std::vector<std::string>{"d-2.csv", "d.csv", "d-3.csv"}));
  EXPECT_EQ(kept_names({"/data/run1/", ".."}), (std::vector<std::string>{"input.csv", "input-2.csv"}));
}

// Names and row names that need quoting come back from the table reader
// as they were, and so do the numbers, to the bit.
TEST(KeptTable, ReadsBackThroughTheTableReader) {
  const std::vector<std::string> names = {"a,b",   "say \"hi\"", "two\nlines", " padded ",
                                          "#hash", "plain",      "cr\rlf",     "caf\xC3\xA9"};
  const std::vector<std::string> row_names = {"r,1", "r \"2\"", "r\n3", "#4"};
  const std::vector<std::string> numbers = {"1.5", "-2e-3", ".5", "5.", "0.1", "1e300", "-0", "7"};
  const std::vector<double> values = {1.5, -2e-3, 0.5, 5.0, 0.1, 1e300, -0.0, 7.0};
  struct Case {
    std::string row_names_header;
    Choice row_names;  // how the reader is told to read the first column
  };
  for (const Case& c :
       {Case{"", Choice::Guess}, Case{"id, \"quoted\"", Choice::Yes}, Case{"#id", Choice::Yes}}) {
    SCOPED_TRACE(c.row_names_header);
    explain::Explanation e = testing::hand_made(names, static_cast<int>(row_names.size()), 2);
    e.row_names = row_names;
    testing::select_first(e, names.size());
    TableText text;
    text.row_names_header = c.row_names_header;
    text.named.assign(names.size(), true);
    text.cells = CellTexts(names.size(), 1000);
    for (std::size_t row = 0; row < row_names.size(); ++row) {
      for (std::size_t k = 0; k < names.size(); ++k)
        text.cells.push_back(numbers[(row + k) % numbers.size()]);
    }
    const std::string written = kept_table(e, text);

    TableLayout layout;
    layout.row_names = c.row_names;
    layout.keep_text = true;
    std::vector<std::string> notices;
    const auto input = memory_input(written);
    const Table table = read_table(*input, "kept.csv", layout, TableLimits(), notices);
    EXPECT_EQ(table.names, names);
    EXPECT_EQ(table.row_names, row_names);
    EXPECT_EQ(table.text.row_names_header, c.row_names_header);
    ASSERT_EQ(table.rows(), row_names.size());
    for (std::size_t row = 0; row < row_names.size(); ++row) {
      for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(bits(table.value(row, k)), bits(values[(row + k) % values.size()])) << row << ", " << k;
        EXPECT_EQ(table.text.cells.at(row, k), numbers[(row + k) % numbers.size()]);
      }
    }
  }
}

// The text is kept only when asked, and within its cap: the row that
// passes it is refused, named by its line.
TEST(KeptTable, TheReaderKeepsTheTextOnlyWhenAskedAndWithinItsCap) {
  const std::string csv = "a;b\n1,5;2,5\n3,5;4,5\n5,5;6,5\n";
  TableLayout layout;
  layout.decimal_comma = true;
  std::vector<std::string> notices;
  EXPECT_EQ(read_table(*memory_input(csv), "in.csv", layout, TableLimits(), notices).text.cells.bytes(), 0U);

  layout.keep_text = true;
  const Table table = read_table(*memory_input(csv), "in.csv", layout, TableLimits(), notices);
  EXPECT_EQ(table.text.cells.at(2, 1), "6.5");  // the decimal comma made a point

  TableLimits limits;
  limits.kept_text = 13;  // two rows of 6 bytes fit, not three
  try {
    (void)read_table(*memory_input(csv), "in.csv", layout, limits, notices);
    ADD_FAILURE() << "the text past the cap was kept";
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 4);
    EXPECT_EQ(
        std::string(error.what()),
        "more than 13 bytes of numbers to keep for --kept: choose fewer columns with --columns or --drop");
  }
}

// The selected variables are written in the input's order, whatever their
// rank; a variable the input does not name is V and its number. The
// table follows the selection beyond chance, not the largest gap.
TEST(KeptTable, KeptVariablesInTheInputsOrder) {
  explain::Explanation e = testing::hand_made({"1", "b", "3", "d"}, 2, 2);
  e.result.kept = {3, 2, 0, 1};  // in rank order
  e.result.selected = {3, 2, 0};
  TableText text;
  text.named = {false, true, false, true};
  text.cells = CellTexts(4, 100);
  for (const char* cell : {"10", "11", "12", "13", "20", "21", "22", "23"}) text.cells.push_back(cell);
  EXPECT_EQ(kept_table(e, text), "V1,V3,d\n10,12,13\n20,22,23\n");

  e.result.selected.clear();  // nothing selected: nothing written, though the gap keeps four
  EXPECT_EQ(kept_table(e, text), "");
}

}  // namespace
}  // namespace varscreen::explain
