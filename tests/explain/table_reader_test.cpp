/*
 * Feeds CSV text held in memory to read_csv and compares either the whole data set or the whole
 * error message with what a table of cases expects. Accepted texts are checked for names, sizes
 * and the exact bits of each value; refused ones must throw InputError, whose described text
 * carries the line and, for a bad cell, the column. NaN cells have a test of their own, and
 * parse_cell is also tried directly on single cells. No file is opened: "in.csv" serves just as
 * the name that the data set and the messages repeat.
 */
#include "explain/csv_input.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace varscreen::explain {
namespace {

// Comparing bit patterns tells -0.0 from 0.0, which == holds equal, and lets no rounding of the
// last digit pass.
std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// The cluster count can't come from the CSV text, so it is set here; the tests expect the same 2
// back in header.ncl.
CsvOptions with(CsvHeader header) {
  CsvOptions options;
  options.clusters = 2;
  options.header = header;
  return options;
}

// The expected sizes are taken from these lists: names gives the number of columns and rows the
// number of objects, so a header row must not be listed in rows.
struct Accepted {
  std::string text;
  CsvHeader header;
  std::vector<std::string> names;
  std::vector<std::vector<double>> rows;
};

TEST(CsvInput, ReadsTheFormsOfRfc4180) {
  const double inf = std::numeric_limits<double>::infinity();
  // In the byte order mark case the literal is split after \xBF, because a hex escape takes in
  // every hex digit that follows and would swallow the "a" of the header.
  const std::vector<Accepted> cases = {
      {"a,b\n1,2\n3,4\n", CsvHeader::Detect, {"a", "b"}, {{1, 2}, {3, 4}}},
      {"a,b\r\n1,2\r\n3,4\r\n", CsvHeader::Detect, {"a", "b"}, {{1, 2}, {3, 4}}},
      {"\xEF\xBB\xBF"
       "a,b\r\n1,2\r\n3,4",
       CsvHeader::Detect,
       {"a", "b"},
       {{1, 2}, {3, 4}}},
      {"\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n1,2,3\n4,5,6\n",
       CsvHeader::Detect,
       {"x, y", "say \"hi\"", "two\r\nlines"},
       {{1, 2, 3}, {4, 5, 6}}},
      // A first row of numbers is data.
      {"1,2\n3,4\n", CsvHeader::Detect, {"1", "2"}, {{1, 2}, {3, 4}}},
      {"5,6\n1,2\n3,4\n", CsvHeader::Absent, {"1", "2"}, {{5, 6}, {1, 2}, {3, 4}}},
      // Empty lines are skipped; blanks around an unquoted field dropped.
      {"a,b\n\n1,2\n\n\n3,4\n\n", CsvHeader::Detect, {"a", "b"}, {{1, 2}, {3, 4}}},
      {"a , b\n 1 ,\t2\n3,4\n", CsvHeader::Detect, {"a", "b"}, {{1, 2}, {3, 4}}},
      // A quoted number is a number; an empty name keeps the column number.
      {",b\n\"1.5\",2\n3,\"4\"\n", CsvHeader::Detect, {"1", "b"}, {{1.5, 2}, {3, 4}}},
      {"a,b\ninf,-inf\nINFINITY,1e308\n-0,4.9e-324\n",
       CsvHeader::Detect,
       {"a", "b"},
       {{inf, -inf}, {inf, 1e308}, {-0.0, 4.9e-324}}},
      {"a\n0.1\n.5\n5.\n", CsvHeader::Detect, {"a"}, {{0.1}, {0.5}, {5.0}}},
  };
  for (const Accepted& c : cases) {
    // Printed escaped, so that line ends and the byte order mark can be seen in a failure.
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const DataSet data = read_csv("in.csv", c.text, with(c.header));
    EXPECT_EQ(data.file, "in.csv");
    EXPECT_EQ(data.names, c.names);
    // The sizes are asserted before any value is read, as the loops below index by the expected
    // sizes and could otherwise reach outside the values.
    ASSERT_EQ(data.header.nobj, static_cast<int>(c.rows.size()));
    ASSERT_EQ(data.header.nvar, static_cast<int>(c.names.size()));
    EXPECT_EQ(data.header.ncl, 2);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      for (std::size_t j = 0; j < c.rows[i].size(); ++j) {
        // The values are indexed from 1, object first and then variable, while the expected rows
        // count from 0.
        EXPECT_EQ(bits((*data.values)(static_cast<int>(i + 1), static_cast<int>(j + 1))), bits(c.rows[i][j]))
            << "row " << i + 1 << " column " << j + 1;
      }
    }
  }
}

// Kept apart from the table because a comparison of bits would also fix the NaN's payload; here
// only being NaN and, for the first row, the sign count.
TEST(CsvInput, NaNCellsKeepTheirSign) {
  const DataSet data = read_csv("in.csv", "a,b\nnan,-nan\nNaN(1),1\n", with(CsvHeader::Detect));
  EXPECT_TRUE(std::isnan((*data.values)(1, 1)));
  EXPECT_FALSE(std::signbit((*data.values)(1, 1)));
  EXPECT_TRUE(std::isnan((*data.values)(1, 2)));
  EXPECT_TRUE(std::signbit((*data.values)(1, 2)));
  EXPECT_TRUE(std::isnan((*data.values)(2, 1)));
}

struct Refused {
  std::string text;
  CsvHeader header;
  std::string message;  // as describe() gives it
};

std::string many_rows(int rows) {
  std::string text = "a,b\n";
  for (int i = 0; i < rows; ++i) text += "1,2\n";
  return text;
}

TEST(CsvInput, ErrorsNameTheLineAndTheColumn) {
  const std::string p = "varscreen-explain: in.csv:";
  const std::vector<Refused> cases = {
      {"a,b\n1,\n3,4\n", CsvHeader::Detect, p + "2: column 2 (b) is empty; every data cell must be a number"},
      {"a,b\n1,\"\"\n3,4\n", CsvHeader::Detect,
       p + "2: column 2 (b) is empty; every data cell must be a number"},
      {"a,b\n1,2\n3,NA\n", CsvHeader::Detect, p + "3: column 2 (b): 'NA' is not a number"},
      {"a,b\n1,2\nx,4\n", CsvHeader::Detect, p + "3: column 1 (a): 'x' is not a number"},
      {"a,b\r\n1,2\r\n3\r\n", CsvHeader::Detect, p + "3: a row of 1 cells; the first row has 2"},
      {"a,b\n1,2,3\n", CsvHeader::Detect, p + "2: a row of 3 cells; the first row has 2"},
      {"a,b\n1,+2\n", CsvHeader::Detect,
       p + "2: column 2 (b): '+2' is not a number (write it without the '+')"},
      {"a,b\n1,1e999\n", CsvHeader::Detect, p + "2: column 2 (b): '1e999' is not a number"},
      {"a,b\n1,0x10\n", CsvHeader::Detect, p + "2: column 2 (b): '0x10' is not a number"},
      {"a,b\n1,\"1,5\"\n", CsvHeader::Detect, p + "2: column 2 (b): '1,5' is not a number"},
      {"a,b\n1,2 3\n", CsvHeader::Detect, p + "2: column 2 (b): '2 3' is not a number"},
      // --no-header: a row of names is data, and refused.
      {"a,b\n1,2\n", CsvHeader::Absent, p + "1: column 1 (1): 'a' is not a number"},
      // A row is located by the line it starts on, whatever its quoted
      // fields span; line ends inside a cell are shown as '?'.
      {"\"multi\nline\",b\n1,2\n3,x\n", CsvHeader::Detect, p + "4: column 2 (b): 'x' is not a number"},
      {"a,b\n\"1\r\n\",2\n", CsvHeader::Detect,
       p + "2: column 1 (a): '1?"
           "?' is not a number"},
      {"a,b\n\n\n\"1\n2\",x\n", CsvHeader::Detect, p + "4: column 1 (a): '1?2' is not a number"},
      {"\"a\r\n\nb\",c\n1,2\n3,x\n", CsvHeader::Detect, p + "5: column 2 (c): 'x' is not a number"},
      // Names that are not text for a terminal.
      {"\"a\x1b[31m\",b\n1,x\n", CsvHeader::Detect, p + "2: column 2 (b): 'x' is not a number"},
      {"\"a\x1b[31m\",b\ny,1\n", CsvHeader::Detect, p + "2: column 1 (a?[31m): 'y' is not a number"},
      // Malformed quoting.
      {"a,b\n1,2\"3\n", CsvHeader::Detect,
       p + "2: a quote inside an unquoted field, or text after a closing quote"},
      {"a,b\n1,\"2\"3\n", CsvHeader::Detect,
       p + "2: a quote inside an unquoted field, or text after a closing quote"},
      {"a,b\n1,2\n\"3,4\n5,6\n", CsvHeader::Detect,
       p + "3: a quoted field is not closed by the end of the file"},
      // Sizes.
      {"", CsvHeader::Detect, p + "1: no rows: the file is empty"},
      {"\n\n", CsvHeader::Detect, p + "1: no rows: the file is empty"},
      {"a,b\n", CsvHeader::Detect, p + "1: 0 data rows; from 2 to 10000 objects are allowed"},
      {"a,b\n1,2\n", CsvHeader::Detect, p + "2: 1 data rows; from 2 to 10000 objects are allowed"},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\n", CsvHeader::Detect,
       p + "1: 21 columns; from 1 to 20 variables are allowed"},
      {many_rows(10001), CsvHeader::Detect,
       p + "10002: more than 10000 data rows; from 2 to 10000 objects are allowed"},
  };
  // The trace shows the first 60 characters, which keeps the text of 10001 rows out of the output.
  for (const Refused& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text.substr(0, 60)));
    try {
      (void)read_csv("in.csv", c.text, with(c.header));
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      // The whole message is compared, with the program name and file in front.
      EXPECT_EQ(describe(error), c.message);
    }
  }
  // The limits themselves are accepted.
  EXPECT_EQ(read_csv("in.csv", many_rows(10000), with(CsvHeader::Detect)).header.nobj, 10000);
  // Builds "1,2,...,20". Being all numbers it isn't taken for a header, so using it twice below
  // gives the two data rows that are the minimum.
  std::string twenty = "1";
  for (int j = 2; j <= 20; ++j) {
    twenty += ',';
    twenty += std::to_string(j);
  }
  EXPECT_EQ(read_csv("in.csv", twenty + "\n" + twenty + "\n", with(CsvHeader::Detect)).header.nvar, 20);
}

// parse_cell does no trimming: "1 " and " 1" are refused here, although read_csv accepts blanks
// around an unquoted field by dropping them first. A number too small for a double, 1e-400, is
// refused rather than read as 0.
TEST(CsvInput, ACellIsANumberOnlyWhenWhollyOne) {
  struct Cell {
    std::string text;
    bool number;
  };
  for (const Cell& c : std::vector<Cell>{{"1", true},
                                         {"-1.5e-3", true},
                                         {"1E5", true},
                                         {"inf", true},
                                         {"-Infinity", true},
                                         {"nan(abc)", true},
                                         {"", false},
                                         {"+1", false},
                                         {"1.", true},
                                         {".", false},
                                         {"1.5d0", false},
                                         {"1 ", false},
                                         {" 1", false},
                                         {"1e", false},
                                         {"0x1p3", false},
                                         {"1e-400", false},
                                         {"infinite", false}}) {
    // The quotes in the output make an empty cell or a stray blank visible.
    EXPECT_EQ(parse_cell(c.text).has_value(), c.number) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace varscreen::explain
