/*
 * Feeds whole tables from memory through read_table, and through read_table_data_set on top of it,
 * and checks everything a user would see: names, row names, values, notices and warnings, or the
 * message of the InputError. Accepted layouts and refusals are each kept as a list of cases run by
 * one loop, so a new layout or message needs just a new entry. The last two tests probe the limits
 * on rows, columns, cells and row names, at the last size accepted or the first one refused.
 */
#include "explain/input/table_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "explain/input/data_set.hpp"
#include "explain/input/input_stream.hpp"
#include "explain/input/table_data_set.hpp"
#include "varscreen/screener.hpp"

namespace varscreen::explain {
namespace {

// The bit pattern of a double, so that values are compared to the last bit and -0.0 differs from
// 0.0.
std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// Reads `text` as if it were a file called in.csv, the name the expected messages carry. Notices
// go to the caller's vector, so a test that compares them has to start from an empty one.
Table read(const std::string& text, const TableLayout& layout, std::vector<std::string>& notices,
           const TableLimits& limits = TableLimits()) {
  const auto input = memory_input(text);
  return read_table(*input, "in.csv", layout, limits, notices);
}

// A default layout with the options that one case needs set on top, so that each case shows just
// what it changes. The parameter is a plain function pointer, so the lambdas passed in can't
// capture anything.
TableLayout forced(void (*change)(TableLayout&)) {
  TableLayout layout;
  change(layout);
  return layout;
}

// The notices of row names guessed from the header.
const std::string kEmptyCorner =
    "the first column is read as the rows' names, not screened (the header leaves its first cell empty); "
    "--no-row-names screens it";
// A header of "a" "b" over rows such as "x 1" 5.1 3.5 has two cells against three, so its names
// belong to the second and third columns and the first is taken for the rows' names.
const std::string kShortHeader =
    "the first column is read as the rows' names, not screened (the header is one cell short of the rows); "
    "--no-row-names screens it";

// `text` as a spreadsheet's "Unicode text" holds it: UTF-16, little-endian,
// after its byte-order mark (the text is ASCII here).
std::string utf16_little_endian(const std::string& text, bool mark = true) {
  // Without the mark the bytes hold no sign of their encoding but the zeros, which lets the cases
  // test both the encoding option and the refusal that suggests it.
  std::string bytes = mark ? "\xFF\xFE" : "";
  // The low byte comes first, then a zero high byte. The list form of append is needed for the
  // zero, which would end a C string.
  for (const char c : text) bytes.append({c, '\0'});
  return bytes;
}

// One table that must be read, with everything expected of the result.
struct Layout {
  std::string writer;  // who writes files this way
  std::string text;
  // Left as {} where the reader has to guess the separator, the header and the row names by
  // itself.
  TableLayout layout;
  // The names of the screened columns, without the row names' column. A column with no name gets
  // its number, as "1" in the --no-row-names case.
  std::vector<std::string> names;
  // Empty when no column is read as names. A row left out takes its name along: with row 0 dropped
  // as incomplete, "1" and "2" remain.
  std::vector<std::string> row_names;
  // The values kept, row by row, with one number for each entry of `names`.
  std::vector<std::vector<double>> rows;
  std::vector<std::string> notices;
};

// Besides the header, the reader guesses the row names. A first column named id or X is taken for
// them when it counts the rows from 0 or 1, as 0, 1, 2 does; the column x with 3 and then 1 stays
// a variable. Each guess leaves a notice that names the option to undo it.
TEST(TableReader, ReadsTheLayoutsThatToolsWrite) {
  // With no option given, a first line that holds a text cell is the header, even with numbers
  // beside it, as in 150,4,setosa. A line of numbers alone is data, as 2001,2002 is, with two
  // exceptions: numbers counting up from 0, as 0,1,2, and numbers after an empty first cell. Both
  // of these are names that pandas writes by default.
  const std::vector<Layout> cases = {
      {"R write.csv",
       "\"\",\"Sepal.Length\",\"Sepal.Width\"\n\"1\",5.1,3.5\n\"2\",4.9,3\n",
       {},
       {"Sepal.Length", "Sepal.Width"},
       {"1", "2"},
       {{5.1, 3.5}, {4.9, 3}},
       {kEmptyCorner}},
      {"R write.csv, row.names = FALSE",
       "\"a\",\"b\"\n5.1,3.5\n4.9,3\n",
       {},
       {"a", "b"},
       {},
       {{5.1, 3.5}, {4.9, 3}},
       {}},
      {"R write.table",
       "\"a\" \"b\"\n\"x 1\" 5.1 3.5\n\"x 2\" 4.9 3\n",
       {},
       {"a", "b"},
       {"x 1", "x 2"},
       {{5.1, 3.5}, {4.9, 3}},
       {kShortHeader}},
      {"R write.table, sep = tab",
       "a\tb\nr1\t5.1\t-3.5e-2\nr2\t4.9\t3\n",
       {},
       {"a", "b"},
       {"r1", "r2"},
       {{5.1, -3.5e-2}, {4.9, 3}},
       {kShortHeader}},
      {"pandas to_csv",
       ",a,b\n0,5.1,3.5\n1,4.9,3.0\n",
       {},
       {"a", "b"},
       {"0", "1"},
       {{5.1, 3.5}, {4.9, 3}},
       {kEmptyCorner}},
      {"pandas to_csv, NaN empty, --drop-incomplete",
       ",a,b\n0,5.1,\n1,4.9,3.0\n2,1,2\n",
       forced([](TableLayout& l) { l.drop_incomplete = true; }),
       {"a", "b"},
       {"1", "2"},
       {{4.9, 3}, {1, 2}},
       {kEmptyCorner, "left out 1 row with missing values (1 cell, line 2); 2 rows remain"}},
      {"Excel, semicolons and decimal commas",
       "\xEF\xBB\xBF"
       "a;b\r\n5,1;3,5\r\n4,9;3\r\n\r\n",
       forced([](TableLayout& l) { l.decimal_comma = true; }),
       {"a", "b"},
       {},
       {{5.1, 3.5}, {4.9, 3}},
       {}},
      {"numpy savetxt",
       "5.099999999999999645e+00 3.500000000000000000e+00\n4.9e+00 3e+00\n",
       {},
       {"1", "2"},
       {},
       {{5.099999999999999645e+00, 3.5}, {4.9, 3}},
       {}},
      {"numpy savetxt, header, nan, --drop-incomplete",
       "# a b\n1.5 nan\n2.5 -inf\n4 5\n6 7\n",
       forced([](TableLayout& l) { l.drop_incomplete = true; }),
       {"a", "b"},
       {},
       {{4, 5}, {6, 7}},
       {"left out 2 rows with missing values (2 cells, lines 2, 3); 2 rows remain"}},
      {"numpy savetxt, delimiter ','", "# a,b\n1,2\n3,4\n", {}, {"a", "b"}, {}, {{1, 2}, {3, 4}}, {}},
      {"TSV writer", "a b\tc\n1\t2\n3\t4\n", {}, {"a b", "c"}, {}, {{1, 2}, {3, 4}}, {}},
      {"RFC 4180 quoting",
       "\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n1,2,3\n4,\"5\",6",
       {},
       {"x, y", "say \"hi\"", "two\r\nlines"},
       {},
       {{1, 2, 3}, {4, 5, 6}},
       {}},
      {"empty lines, blanks around cells",
       "a , b\n\n 1 ,2\n\n\n3,4\n\n",
       {},
       {"a", "b"},
       {},
       {{1, 2}, {3, 4}},
       {}},
      {"years as names, --header",
       "2001,2002\n1.5,2.5\n3,4\n",
       forced([](TableLayout& l) { l.header = Choice::Yes; }),
       {"2001", "2002"},
       {},
       {{1.5, 2.5}, {3, 4}},
       {}},
      {"years as names, guessed",
       "2001,2002\n1.5,2.5\n3,4\n",
       {},
       {"1", "2"},
       {},
       {{2001, 2002}, {1.5, 2.5}, {3, 4}},
       {"line 1 is read as data, as its cells are numbers (whole numbers above fractions); if they name the "
        "columns (years, say), --header reads them as names"}},
      {"names with numbers, guessed",
       "150,4,setosa\n5.1,3.5,1.4\n4.9,3,1.4\n",
       {},
       {"150", "4", "setosa"},
       {},
       {{5.1, 3.5, 1.4}, {4.9, 3, 1.4}},
       {"line 1 is read as the columns' names, though 2 of its cells are numbers; --no-header reads it as "
        "data"}},
      {"--no-header, --row-names",
       "r1,1,2\nr2,3,4\n",
       forced([](TableLayout& l) {
         // With no header to name them, the variables are numbered after the row names' column is
         // taken away, so the second column of the file is called "1".
         l.header = Choice::No;
         l.row_names = Choice::Yes;
       }),
       {"1", "2"},
       {"r1", "r2"},
       {{1, 2}, {3, 4}},
       {}},
      {"--no-row-names",
       ",a\n1,2\n3,4\n",
       forced([](TableLayout& l) { l.row_names = Choice::No; }),
       {"1", "a"},
       {},
       {{1, 2}, {3, 4}},
       {}},
      {"--skip 2",
       "exported 2026-12-16\nunits: cm\na,b\n1,2\n3,4\n",
       forced([](TableLayout& l) { l.skip_lines = 2; }),
       {"a", "b"},
       {},
       {{1, 2}, {3, 4}},
       {}},
      {"--columns by name and number",
       ",a,b,c,3\n0,1,2,3,4\n1,5,6,7,8\n",
       forced([](TableLayout& l) {
         // A name goes before a number: "3" picks the column called 3, not the third one. "2"
         // matches no name, so it is a position, counted without the row names' column: b. The
         // columns come back in the file's order, not in the order asked for.
         l.columns = {"c", "2", "3"};
       }),
       {"b", "c", "3"},
       {"0", "1"},
       {{2, 3, 4}, {6, 7, 8}},
       {kEmptyCorner,
        "line 1 is read as the columns' names, though 1 of its cells is a number; --no-header reads it as "
        "data"}},
      {"--drop",
       "a,b,c\n1,x,3\n4,y,6\n",
       forced([](TableLayout& l) { l.drop = {"b"}; }),
       {"a", "c"},
       {},
       {{1, 3}, {4, 6}},
       {}},
      {"--skip-text",
       "a,species,b\n1,setosa,3\n4,NA,6\n",
       forced([](TableLayout& l) { l.skip_text = true; }),
       {"a", "b"},
       {},
       {{1, 3}, {4, 6}},
       {"left out 1 column that holds text: species ('setosa')"}},
      {"pandas to_csv, default column names",
       ",0,1,2\n0,5.1,3.5,1\n1,4.9,3.0,2\n",
       {},
       {"0", "1", "2"},
       {"0", "1"},
       {{5.1, 3.5, 1}, {4.9, 3, 2}},
       {"line 1 is read as the columns' names, numbers under an empty first cell (as pandas writes a frame "
        "with its row index); --no-header reads it as data",
        kEmptyCorner}},
      {"pandas to_csv, default column names, index=False",
       "0,1,2\n5.1,3.5,1\n4.9,3.0,2\n",
       {},
       {"0", "1", "2"},
       {},
       {{5.1, 3.5, 1}, {4.9, 3, 2}},
       {"line 1 is read as the columns' names, as it holds 0, 1, 2, ... in order (the names pandas gives the "
        "columns); --no-header reads it as data"}},
      {"pandas to_csv, --no-header: the numbers are data",
       "0,1,2\n5.1,3.5,1\n",
       forced([](TableLayout& l) { l.header = Choice::No; }),
       {"1", "2", "3"},
       {},
       {{0, 1, 2}, {5.1, 3.5, 1}},
       {}},
      {"pandas to_csv, a named index",
       "id,a,b\n0,5.1,3.5\n1,4.9,3.0\n2,4.7,3.2\n",
       {},
       {"a", "b"},
       {"0", "1", "2"},
       {{5.1, 3.5}, {4.9, 3}, {4.7, 3.2}},
       {"column 1 (id) holds the row numbers 0 to 2 and is read as the rows' names, not screened; "
        "--no-row-names screens it"}},
      {"R read.csv then write.csv(row.names = FALSE): the index as X",
       "\"X\",\"a\"\n1,5.1\n2,4.9\n3,4.7\n",
       {},
       {"a"},
       {"1", "2", "3"},
       {{5.1}, {4.9}, {4.7}},
       {"column 1 (X) holds the row numbers 1 to 3 and is read as the rows' names, not screened; "
        "--no-row-names screens it"}},
      {"a named index, --no-row-names",
       "id,a\n0,5.1\n1,4.9\n",
       forced([](TableLayout& l) { l.row_names = Choice::No; }),
       {"id", "a"},
       {},
       {{0, 5.1}, {1, 4.9}},
       {}},
      {"a column named x that is not the row numbers",
       "x,y\n3,5.1\n1,4.9\n",
       {},
       {"x", "y"},
       {},
       {{3, 5.1}, {1, 4.9}},
       {}},
      {"Excel, trailing separators and a blank row",
       "a;b;c;;\r\n1;2;3;;\r\n;;;;\r\n4;5;6;;\r\n",
       {},
       {"a", "b", "c"},
       {},
       {{1, 2, 3}, {4, 5, 6}},
       {"left out 1 empty row (line 3)",
        "left out 2 empty columns (every cell empty): column 4 (4), column 5 (5)"}},
      {"Excel, Unicode text (UTF-16 with its byte-order mark)",
       utf16_little_endian("a\tb\r\n1,5\t2\r\n3\t4\r\n"),
       forced([](TableLayout& l) { l.decimal_comma = true; }),
       {"a", "b"},
       {},
       {{1.5, 2}, {3, 4}},
       {"read as UTF-16 (little-endian), as its byte-order mark says"}},
      {"UTF-16 without its mark, --encoding utf-16",
       utf16_little_endian("a,b\n1,2\n", false),
       forced([](TableLayout& l) { l.encoding = Encoding::Utf16; }),
       {"a", "b"},
       {},
       {{1, 2}},
       {}},
      {"--thousands ,",
       "a,b\n\"55,635.6\",1\n\"1,000\",2\n",
       forced([](TableLayout& l) { l.thousands = ','; }),
       {"a", "b"},
       {},
       {{55635.6, 1}, {1000, 2}},
       {}},
      {"--thousands . with a decimal comma",
       "a;b\n1.234,5;1\n7;2\n",
       forced([](TableLayout& l) {
         // Both marks swap their usual roles, so 1.234,5 reads as 1234.5. With the decimal comma
         // alone the same cell would be text.
         l.thousands = '.';
         l.decimal_comma = true;
       }),
       {"a", "b"},
       {},
       {{1234.5, 1}, {7, 2}},
       {}},
      {"--na-values -99, --drop-incomplete",
       "a,b\n1,-99\n2,3\n4,-99.0\n5,6\n",
       forced([](TableLayout& l) {
         l.na_values = {"-99"};
         l.drop_incomplete = true;
       }),
       {"a", "b"},
       {},
       {{2, 3}, {5, 6}},
       {"left out 2 rows with missing values (2 cells, lines 2, 4); 2 rows remain"}},
      {"--sep '|'",
       "a|b\n1|2\n\"3|\"|4\n",
       forced([](TableLayout& l) {
         // The quoted "3|" holds the separator and must stay one cell. It makes column a text, so
         // skip_text leaves out the whole column, the number 1 above it included.
         l.separator = Separator::Other;
         l.other_separator = '|';
         l.skip_text = true;
       }),
       {"b"},
       {},
       {{2}, {4}},
       {"left out 1 column that holds text: a ('3|')"}},
      {"--sep forces",
       "a;b,c\n1;2,3\n",
       forced([](TableLayout& l) {
         // Split at commas, the first column holds the text 1;2. Choosing c alone keeps that text
         // from being refused, since a column that is not screened may hold anything.
         l.separator = Separator::Comma;
         l.columns = {"c"};
       }),
       {"c"},
       {},
       {{3}},
       {}},
  };
  // Each case runs with its own notices and under its writer's name, which a failure then shows.
  for (const Layout& c : cases) {
    SCOPED_TRACE(c.writer);
    std::vector<std::string> notices;
    const Table table = read(c.text, c.layout, notices);
    EXPECT_EQ(table.names, c.names);
    EXPECT_EQ(table.row_names, c.row_names);
    EXPECT_EQ(notices, c.notices);
    // These two are ASSERT, not EXPECT, because the loops below index the table by the expected
    // sizes and would read outside a smaller one.
    ASSERT_EQ(table.rows(), c.rows.size());
    ASSERT_EQ(table.width(), c.names.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      for (std::size_t j = 0; j < c.names.size(); ++j) {
        // Exact bits: 5.099999999999999645e+00 has to give the same double as the literal in the
        // case.
        EXPECT_EQ(bits(table.value(i, j)), bits(c.rows[i][j])) << "row " << i + 1 << " column " << j + 1;
      }
    }
  }
}

// A column that looks like an identifier is screened, with a warning.
TEST(TableReader, ColumnsThatLookLikeIdentifiersAreScreenedButWarnedOf) {
  // Builds a table whose first two columns look like identifiers for different reasons, the first
  // by its name and the second by its values, beside an ordinary column of fractions.
  const auto table_of = [](int rows) {
    std::string text = "subject_id,visit,a\n";
    for (int i = 0; i < rows; ++i) {
      // Since 7 shares no factor with 12 or 9, the first column holds each number from 100 on once
      // but out of order, 100, 107, 102 and so on for 12 rows, so its values do not increase. The
      // second runs 1, 3, 5: increasing, but with gaps, so it is not a count of the rows.
      text += std::to_string((i * 7) % rows + 100) + "," + std::to_string(2 * i + 1) + "," +
              std::to_string(i % 3) + ".5\n";
    }
    return text;
  };
  const std::string by_name =
      "column 1 (subject_id) looks like an identifier (by its name), not a measurement, yet it is screened "
      "as a "
      "variable; --drop subject_id leaves it out";
  const std::string by_values =
      "column 2 (visit) looks like an identifier (distinct whole numbers increasing down the rows), not a "
      "measurement, yet it is screened as a variable; --drop visit leaves it out";
  struct Case {
    int rows;
    std::vector<std::string> warnings;
  };
  // Nine rows are too few for the check on values, as short columns increase by chance, while
  // twelve are enough. The check on the name works at both sizes.
  for (const Case& c : {Case{12, {by_name, by_values}}, Case{9, {by_name}}}) {
    SCOPED_TRACE(c.rows);
    std::vector<std::string> notices;
    const Table table = read(table_of(c.rows), {}, notices);
    // All three columns are still there: a warning does not leave a column out.
    EXPECT_EQ(table.names, (std::vector<std::string>{"subject_id", "visit", "a"}));
    // Warnings are kept in the table itself, apart from the notices handed back through the
    // argument.
    EXPECT_EQ(table.warnings, c.warnings);
  }
}

// One table that must be refused, with the full message expected.
struct Refused {
  std::string what;
  std::string text;
  TableLayout layout;
  std::string message;  // as describe() gives it
};

std::string many_rows(int rows) {
  std::string text = "a,b\n";
  for (int i = 0; i < rows; ++i) text += "1,2\n";
  return text;
}

TEST(TableReader, RefusalsNameTheLineTheColumnAndTheWayOut) {
  // Ends in the colon before the line number. The UTF-16 refusal concerns the file as a whole and
  // names no line, so its case spells the message out.
  const std::string p = "varscreen-explain: in.csv:";
  const std::vector<Refused> cases = {
      {"missing values, counted and located",
       "a,b\n1,\n3,NA\nnan,inf\n-inf,#N/A\n\"\",7\n9,10\n",
       {},
       p + "2: 7 missing values (empty, NA, NaN or infinite cells) in 5 rows: line 2, column 2 (b); line 3, "
           "column 2 (b); line 4, column 1 (a); line 4, column 2 (b); line 5, column 1 (a); ...; "
           "--drop-incomplete leaves out the rows that hold one"},
      {"numpy's nan",
       "1.0 nan\n2.0 3.0\n",
       {},
       p + "1: 1 missing value (empty, NA, NaN or infinite cells) in 1 row: line 1, column 2 (2); "
           "--drop-incomplete leaves out the rows that hold one"},
      {"text",
       "a,b\n1,2\nx,4\n",
       {},
       p + "3: column 1 (a): 'x' is not a number; --skip-text leaves out the columns that hold text"},
      {"text beside row names",
       ",a,b\nr1,1,2\nr2,3,no\n",
       {},
       p + "3: column 2 (b): 'no' is not a number; --skip-text leaves out the columns that hold text"},
      {"a column of NA only: missing values, not an empty column",
       "a,b\n1,NA\n2,NA\n",
       {},
       p + "2: 2 missing values (empty, NA, NaN or infinite cells) in 2 rows: line 2, column 2 (b); line 3, "
           "column 2 (b); --drop-incomplete leaves out the rows that hold one"},
      {"a thousands separator",
       "a,b\n\"55,635.6\",1\n",
       {},
       p + "2: column 1 (a): '55,635.6' is not a number; --thousands ',' reads ',' as a thousands separator"},
      {"UTF-16 without its byte-order mark",
       utf16_little_endian("a,b\n1,2\n", false),
       {},
       "varscreen-explain: in.csv: UTF-16: save as UTF-8 or use --encoding utf-16"},
      {"a plus sign",
       "a,b\n1,+2\n",
       {},
       p + "2: column 2 (b): '+2' is not a number (write it without the '+')"},
      {"decimal commas",
       "a;b\n1,5;2\n",
       {},
       p + "2: column 1 (a): '1,5' is not a number; --decimal-comma reads a comma as the decimal mark"},
      {"decimal commas where commas separate", "a,b\n1,5\n",
       forced([](TableLayout& l) { l.decimal_comma = true; }),
       p + "1: --decimal-comma needs cells separated by something else than commas (semicolons, tabs or "
           "blanks); the cells here are separated by commas"},
      {"a tab and an escape in a cell",
       "a\tb\n1\t\"x\ty\x1b\"\n",
       {},
       p + "2: column 2 (b): 'x\\ty\\x1b' is not a number; --skip-text leaves out the columns that hold "
           "text"},
      {"a short row", "a,b\r\n1,2\r\n3\r\n", {}, p + "3: a row of 1 cell; the rows above have 2"},
      {"a header too short",
       "a\n1,2,3\n",
       {},
       p + "2: a row of 3 cells; the header (line 1) has 1; if commas are decimal marks here, the cells are "
           "separated by something else: try --sep"},
      {"a quote inside a cell",
       "a,b\n1,2\"3\n",
       {},
       p + "2: column 2 (b): a quote inside an unquoted cell, or text after a closing quote"},
      {"a quote before the header is known",
       "a,\"b\"c\n1,2\n",
       {},
       p + "1: column 2: a quote inside an unquoted cell, or text after a closing quote"},
      {"an unclosed quote",
       "a,b\n1,2\n\"3,4\n5,6\n",
       {},
       p + "3: column 1 (a): a quoted cell is not closed by the end of the file"},
      {"an empty file", "\n\n", {}, p + "1: no rows: the file is empty"},
      {"an unknown column", "a,b\n1,2\n", forced([](TableLayout& l) { l.columns = {"c"}; }),
       p + "1: --columns c: no column has this name, and it is not a number from 1 to 2"},
      {"a column number out of range", "a,b\n1,2\n", forced([](TableLayout& l) { l.drop = {"3"}; }),
       p + "1: --drop 3: no column has this name, and it is not a number from 1 to 2"},
      {"too many rows", many_rows(10001), {}, p + "10002: more than 10000 data rows"},
      {"a cell without end",
       "a,b\n1,2\n1," + std::string(70000, '0'),
       {},
       p + "3: column 2 (b): a cell of more than 1100 bytes"},
      {"a text cell without end, --skip-text", "a,b\n1,2\nx" + std::string(70000, 'y'),
       forced([](TableLayout& l) { l.skip_text = true; }),
       p + "3: column 1 (a): a cell of more than 65536 bytes"},
      {"bytes without a line end",
       std::string(70000, '\0'),
       {},
       p + "1: column 1: a cell of more than 65536 bytes"},
      {"a long row name",
       ",a\n" + std::string(2000, 'r') + ",1\n",
       {},
       p + "2: the row names' column: a cell of more than 1024 bytes"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The notices are dropped here: what counts is the exception.
      std::vector<std::string> notices;
      (void)read(c.text, c.layout, notices);
      // Reached when read() returns, so a table wrongly accepted fails the case instead of passing
      // unseen.
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      // The whole sentence is compared, since the option it suggests is part of what users rely
      // on. An exception of another type is not caught here and fails the test.
      EXPECT_EQ(describe(error), c.message);
    }
  }
}

// The accepted side of the limits: the last size that passes, where the refusals above show sizes
// past it.
TEST(TableReader, RowsAndCellsWithinTheLimitsAreAccepted) {
  std::vector<std::string> notices;
  // Exactly 10000 rows pass; the refusal case has one more.
  EXPECT_EQ(read(many_rows(10000), {}, notices).rows(), 10000U);
  TableLimits narrow;
  // Three columns fill this limit and pass, and the fourth is refused on the header's own line,
  // before any data row.
  narrow.columns = 3;
  EXPECT_EQ(read("a,b,c\n1,2,3\n", {}, notices, narrow).width(), 3U);
  try {
    (void)read("a,b,c,d\n1,2,3,4\n", {}, notices, narrow);
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(describe(error), "varscreen-explain: in.csv:1: a row of more than 3 cells");
  }
  // "0." and 1098 digits make 1100 bytes, the most a number's cell may have.
  const std::string longest = "0." + std::string(1098, '1');
  EXPECT_EQ(read("a\n" + longest + "\n1\n", {}, notices).rows(), 2U);
}

// read_table_data_set adds to the reader the checks that a screening needs, at least two rows and
// a bound on the numbers kept, and words its refusals for the program's own options.
TEST(TableDataSet, KeepsTheScreeningsSizes) {
  std::string header = "1";
  for (int j = 2; j <= 21; ++j) {
    header += ',';
    header += std::to_string(j);
  }
  std::vector<std::string> notices;
  const std::string text = "x" + header + "\n" + header + "\n" + header + "\n";
  // Any number of variables: the screening library takes them all.
  const auto wide = memory_input(text);
  const DataSet all = read_table_data_set(*wide, "in.csv", {}, 2, kDefaultMaxNumbers, notices);
  EXPECT_EQ(all.header.nvar, 21);
  // The last cell of the second row, which shows that the 21st column was kept and not just
  // counted.
  EXPECT_EQ(all.value(1, 20), 21.0);
  TableLayout twenty;
  twenty.drop = {"21"};
  // A second stream over the same text, as the first one has been read.
  const auto chosen = memory_input(text);
  const DataSet data = read_table_data_set(*chosen, "in.csv", twenty, 2, kDefaultMaxNumbers, notices);
  EXPECT_EQ(data.header.nvar, 20);
  EXPECT_EQ(data.header.nobj, 2);
  EXPECT_EQ(data.names.front(), "x1");
  // The numbers kept are bounded while the table is read.
  TableLimits small;
  // With 21 columns, two rows keep 42 numbers and fit; the third would make 63, so the refusal
  // names its line, 4.
  small.cells = 50;
  // Four lines with the header, so three data rows.
  const std::string four_rows = text + header + "\n";
  try {
    (void)read(four_rows, {}, notices, small);
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(describe(error),
              "varscreen-explain: in.csv:4: more than 50 numbers to screen (21 columns in each data row): "
              "choose fewer columns with --columns or --drop");
  }
  // read_table itself takes a single row, as the "--sep forces" case shows; the refusal comes from
  // the data set's check for a screening.
  const auto one_row = memory_input("a,b\n1,2\n");
  try {
    (void)read_table_data_set(*one_row, "in.csv", {}, 2, kDefaultMaxNumbers, notices);
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(describe(error), "varscreen-explain: in.csv:2: 1 data rows; at least 2 are needed");
  }
  // The program's own limits: the rows are the library's, the numbers
  // --max-numbers', which the refusal names; the row names count too.
  const auto twelve_numbers = memory_input("a,b\n1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n");
  try {
    (void)read_table_data_set(*twelve_numbers, "in.csv", {}, 2, 12, notices);
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(describe(error),
              "varscreen-explain: in.csv:8: more than 12 numbers to screen (2 columns in each data row): "
              "choose fewer columns with --columns or --drop, or raise --max-numbers");
  }
  // The bound on the numbers leaves the bound on the rows alone: even with 12 numbers, the rows
  // may go up to the library's maximum.
  EXPECT_EQ(table_limits(12).rows, static_cast<std::int32_t>(limits().max_rows));
  const std::string long_name(100, 'n');
  const std::string named_rows_text = ",a\n" + long_name + ",1\n" + long_name + "x,2\n";
  // Two rows with one variable are far below 30 numbers, so it is the names that go over: 30
  // numbers allow 30 * 8 = 240 bytes. The names have 100 and 101 characters, 201 together, and are
  // still refused at the second, so a name counts for more than its characters.
  const auto named_rows = memory_input(named_rows_text);
  try {
    (void)read_table_data_set(*named_rows, "in.csv", {}, 2, 30, notices);
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(
        describe(error),
        "varscreen-explain: in.csv:3: more than 240 bytes of row names (8 a number): raise --max-numbers");
  }
}

}  // namespace
}  // namespace varscreen::explain
