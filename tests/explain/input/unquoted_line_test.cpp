// A quote-free line cut without the CSV parser gives the parser's own
// callbacks: the same cells (blanks around them dropped, an empty one
// null), the same row end, and no row for a line of blanks. The parser
// itself is the measure, on a table of cases and on generated lines.

#include "explain/input/unquoted_line.hpp"

#include <csv.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace varscreen::explain {
namespace {

// What the callbacks were given, in order.
using Events = std::vector<std::string>;

extern "C" void record_field(void* text, std::size_t length, void* events) {
  static_cast<Events*>(events)->push_back(
      text == nullptr ? std::string("null") : "cell:" + std::string(static_cast<char*>(text), length));
}

extern "C" void record_row(int terminator, void* events) {
  static_cast<Events*>(events)->push_back("row:" + std::to_string(terminator));
}

// The parser as the table reader sets it up, fed the line whole.
Events parsed(const std::string& line, char separator) {
  csv_parser parser{};
  EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL), 0);
  csv_set_delim(&parser, static_cast<unsigned char>(separator));
  Events events;
  EXPECT_EQ(csv_parse(&parser, line.data(), line.size(), record_field, record_row, &events), line.size());
  // The line leaves the parser between rows, as the cut leaves it.
  EXPECT_EQ(parser.pstate, 0) << line;
  EXPECT_EQ(parser.entry_pos, 0U) << line;
  csv_free(&parser);
  return events;
}

Events cut(const std::string& line, char separator) {
  Events events;
  split_unquoted_line(line, separator, record_field, record_row, &events);
  return events;
}

TEST(UnquotedLine, GivesTheParsersCallbacksOnEveryKindOfLine) {
  const std::vector<std::string> lines = {
      "1.5,2,-3e-7\n", "1.5,2,-3e-7\r\n",
      "1.5,2,-3e-7\r", "a,,b\n",
      ",\n",           ",,\n",
      "x\n",           "  x  \n",
      " \t \n",        "\n",
      "\r\n",          "a, b ,\tc\t,d\n",
      "a b,c  d\n",    "1,2,\n",
      ",1,2\n",        " , \t, \n",
      "NA,,nan\r\n",   "12345678901234567890,1.00000000000000002\n",
      "r1,1.5,2.5\r",  "\xEF\xBB\xBFname,x\n",
  };
  for (const char separator : {',', ';'}) {
    for (std::string line : lines) {
      if (separator == ';') {
        for (char& c : line) c = c == ',' ? ';' : c;
      }
      ASSERT_TRUE(is_unquoted_line(line, separator)) << line;
      EXPECT_EQ(cut(line, separator), parsed(line, separator)) << line;
    }
  }
}

TEST(UnquotedLine, GivesTheParsersCallbacksOnGeneratedLines) {
  std::mt19937 random(21);
  const std::string alphabet = "a1.- \t,;";
  const std::vector<std::string> ends = {"\n", "\r", "\r\n"};
  for (int trial = 0; trial < 20000; ++trial) {
    std::string line;
    const std::size_t length = random() % 12;
    for (std::size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
    line += ends[random() % ends.size()];
    const char separator = trial % 2 == 0 ? ',' : ';';
    ASSERT_TRUE(is_unquoted_line(line, separator));
    ASSERT_EQ(cut(line, separator), parsed(line, separator)) << trial;
  }
}

TEST(UnquotedLine, LeavesToTheParserWhatItCannotCut) {
  struct Case {
    std::string line;
    char separator;
  };
  const std::vector<Case> refused = {
      {"\"a\",b\n", ','},  // a quote
      {"a,b\"c\n", ','},   // a quote inside a cell: the parser's error
      {"a,b", ','},        // no line end: the line goes on in the next piece
      {"a\nb\n", ','},     // two lines
      {"a\rb\n", ','},     // a lone CR within
      {"a\tb\n", '\t'},    // tabs: the parser has blanks of its own
      {"a  b\n", ' '},     // blanks
      {"", ','},
  };
  for (const Case& c : refused) EXPECT_FALSE(is_unquoted_line(c.line, c.separator)) << c.line;
}

}  // namespace
}  // namespace varscreen::explain
