#include "io/list_reader.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "io/byte_source.hpp"
#include "io/diagnostics.hpp"
#include "io/statements.hpp"
#include "io/unit_open.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

using Matrix = InputMatrix;

// What reading a whole file gives: the header, the matrix entries that the
// header announces (object by object, as bit patterns), or the diagnostic.
struct Outcome {
  std::string error;
  std::int32_t nobj = 0;
  std::int32_t nvar = 0;
  std::int32_t ncl = 0;
  std::vector<std::uint64_t> bits;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "{error '" << o.error << "', header " << o.nobj << " " << o.nvar << " " << o.ncl << ", values";
  for (const std::uint64_t b : o.bits) out << " 0x" << std::hex << b << std::dec;
  return out << "}";
}

Outcome collect(ListReader& reader) {
  Outcome outcome;
  const auto ws = std::make_unique<Header>();
  const auto a1 = std::make_unique<Matrix>();
  try {
    reader.read_header(*ws);
    outcome.nobj = ws->nobj;
    outcome.nvar = ws->nvar;
    outcome.ncl = ws->ncl;
    if (ws->nobj <= kMaxInputObjects && ws->nvar <= kMaxVariables) reader.read_matrix(*ws, *a1);
  } catch (const IoError& error) {
    outcome.error = format_diagnostic(error);
  }
  outcome.nobj = ws->nobj;
  outcome.nvar = ws->nvar;
  outcome.ncl = ws->ncl;
  for (int i = 1; i <= std::min(ws->nobj, kMaxInputObjects); ++i) {
    for (int j = 1; j <= std::min(ws->nvar, kMaxVariables); ++j)
      outcome.bits.push_back(std::bit_cast<std::uint64_t>((*a1)(i, j)));
  }
  return outcome;
}

Outcome read_text(std::string_view text) {
  ListReader reader(text, kInputUnit, kInputFileName);
  return collect(reader);
}

std::vector<std::uint64_t> bits_of(std::initializer_list<double> values) {
  std::vector<std::uint64_t> bits;
  for (const double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  return bits;
}

Outcome ok(std::int32_t nobj, std::int32_t nvar, std::int32_t ncl, std::vector<std::uint64_t> bits = {}) {
  Outcome outcome;
  outcome.nobj = nobj;
  outcome.nvar = nvar;
  outcome.ncl = ncl;
  outcome.bits = std::move(bits);
  return outcome;
}

std::string diagnostic(int statement, const std::string& message) {
  return "At line " + std::to_string(statement) + " of file varscreen.cpp (unit = 1, file = 'CLUSDAT')\n" +
         "Runtime error: " + message + "\n";
}

// A failed header: the fields read before the failure stay as they are.
Outcome header_fails(const std::string& message, std::int32_t nobj = 0, std::int32_t nvar = 0,
                     std::int32_t ncl = 0) {
  Outcome outcome = ok(nobj, nvar, ncl);
  outcome.error = diagnostic(kStmtReadHeader, message);
  return outcome;
}

// A failed matrix: the entries read before the failure stay as they are.
Outcome matrix_fails(Outcome partial, const std::string& message) {
  partial.error = diagnostic(kStmtReadMatrix, message);
  return partial;
}

struct Row {
  std::string text;
  Outcome expected;
};

void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text.substr(0, 60)));
    EXPECT_EQ(read_text(row.text), row.expected);
  }
}

// The header statement alone.
Outcome read_header_text(std::string_view text) {
  ListReader reader(text, kInputUnit, kInputFileName);
  Outcome outcome;
  Header ws;
  try {
    reader.read_header(ws);
  } catch (const IoError& error) {
    outcome.error = format_diagnostic(error);
  }
  outcome.nobj = ws.nobj;
  outcome.nvar = ws.nvar;
  outcome.ncl = ws.ncl;
  return outcome;
}

TEST(ListReader, HeaderValuesNullsRepeatsAndSlash) {
  const std::vector<Row> rows = {
      {"3 2 2\n", ok(3, 2, 2)},
      {"3 2 2", ok(3, 2, 2)},
      {"  +3,\t2 ,  -2  \n", ok(3, 2, -2)},
      {"5,,3\n", ok(5, 0, 3)},
      {"2*4 7\n", ok(4, 4, 7)},
      {"4;3;2\n", ok(4, 3, 2)},
      {"3* 5\n", ok(0, 0, 0)},
      {"3*,5\n", ok(0, 0, 0)},
      {"1 2*\n9\n", ok(1, 0, 0)},
      {"4*1\n", ok(1, 1, 1)},
      {"4 3/\n", ok(4, 3, 0)},
      {"4 3 /\n", ok(4, 3, 0)},
      {"4/3 2\n", ok(4, 0, 0)},
      {"/\n", ok(0, 0, 0)},
      {",2,3\n", ok(0, 2, 3)},
      {";;7\n", ok(0, 0, 7)},
      {"-2147483648 2147483647 0000000000000000042\n", ok(-2147483647 - 1, 2147483647, 42)},
      // Empty lines and lines of blanks before and between the values.
      {"\n\n  \n\t\n3\n\n 2 \n\t2\n", ok(3, 2, 2)},
      {std::string(1000000, '\n') + "3 2 2\n", ok(3, 2, 2)},
      // Line ends with commas: a comma that ends a line separates; two
      // commas with only line ends between them enclose a null.
      {"1,\n2 3\n", ok(1, 2, 3)},
      {"1 , \n 2 3\n", ok(1, 2, 3)},
      {"1,\n,3 4\n", ok(1, 0, 3)},
      {"1\n,3 4\n", ok(1, 3, 4)},
      {"1\n , \n3 4\n", ok(1, 3, 4)},
      {"1\n;3 4\n", ok(1, 0, 3)},
      // A slash at the start of a line ends the statement after one more item.
      {"1\n/2 3\n", ok(1, 2, 0)},
      {"1\n/\n2 3\n", ok(1, 0, 0)},
      // A lone CR separates; CR LF is one line end.
      {"1 2\r3\n", ok(1, 2, 3)},
      {"1\r\r\n2\r\n3\r\n", ok(1, 2, 3)},
      {"1,\r\n2 3\r\n", ok(1, 2, 3)},
      {"1,\r\n,3 4\r\n", ok(1, 0, 3)},
      {"\r\n\r\n \r\n1 2 3", ok(1, 2, 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text.substr(0, 40)));
    EXPECT_EQ(read_header_text(row.text), row.expected);
  }
}

TEST(ListReader, HeaderFailures) {
  const std::vector<Row> rows = {
      {"", header_fails("End of file")},
      {"   \t ", header_fails("End of file")},
      {"\n\n\n", header_fails("End of file")},
      {"1 2\n", header_fails("End of file", 1, 2)},
      {"1 2\n\n  \n", header_fails("End of file", 1, 2)},
      {"1,\n,", header_fails("End of file", 1)},
      {"4 3/", header_fails("End of file", 4, 3)},
      {"1 2 -", header_fails("End of file", 1, 2)},
      {"1 2 3*", header_fails("End of file", 1, 2)},
      {"1 2 -\n", header_fails("Bad integer for item 3 in list input", 1, 2)},
      {"4.0 2 2\n", header_fails("Bad integer for item 1 in list input")},
      {"1 2 3x\n", header_fails("Bad integer for item 3 in list input", 1, 2)},
      {"1 1e5 3\n", header_fails("Bad integer for item 2 in list input", 1)},
      {"2147483648 1 1\n", header_fails("Integer overflow while reading item 1")},
      {"1 -2147483649 1\n", header_fails("Integer overflow while reading item 2", 1)},
      {"1 2*2147483648\n", header_fails("Integer overflow while reading item 2", 1)},
      {"0*5 1 1\n", header_fails("Zero repeat count in item 1 of list input")},
      {"1 2 200000001*3\n", header_fails("Repeat count overflow in item 3 of list input", 1, 2)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(read_header_text(row.text), row.expected);
  }
}

TEST(ListReader, MatrixLayouts) {
  const auto six = bits_of({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
  check_rows({
      {"3 2 2\n1 2 3 4 5 6\n", ok(3, 2, 2, six)},
      {"3 2 2\n1\n\n2\n\n3\n\n\n4\n5\n6", ok(3, 2, 2, six)},
      {"3 2 2\n1 2\n3 4\n5 6\n7 8\n", ok(3, 2, 2, six)},
      // The rest of the header's line is never read: the matrix starts below.
      {"3 2 2 1.0 2.0\n1 2 3 4 5 6\n", ok(3, 2, 2, six)},
      {"3 2 2 junk\n1 2 3 4 5 6\n", ok(3, 2, 2, six)},
      {"3\n2\n2, 9 9\n1, 2,3 ;4\t5 6 junk\n", ok(3, 2, 2, six)},
      {"3 2 2,\n1 2 3 4 5 6\n", ok(3, 2, 2, six)},
      {"3 2 2\r7\n1 2 3 4 5 6\n", ok(3, 2, 2, six)},
      // Nothing of a header repeat carries over into the matrix.
      {"4*1\n9\n", ok(1, 1, 1, bits_of({9.0}))},
      {"2 2 2\n3*7 1\n", ok(2, 2, 2, bits_of({7.0, 7.0, 7.0, 1.0}))},
      {"2 2 2\n5*7\n", ok(2, 2, 2, bits_of({7.0, 7.0, 7.0, 7.0}))},
      {"2 2 2\n1 2* 4\n", ok(2, 2, 2, bits_of({1.0, 0.0, 0.0, 4.0}))},
      // Items after a gap of nulls land in their own row and column.
      {"2 3 2\n1 2 2* 5 6\n", ok(2, 3, 2, bits_of({1, 2, 0, 0, 5, 6}))},
      {"3 2 2\n1 2,,4 5\n6\n", ok(3, 2, 2, bits_of({1, 2, 0, 4, 5, 6}))},
      {"2 2 2\n1,,,4\n", ok(2, 2, 2, bits_of({1.0, 0.0, 0.0, 4.0}))},
      {"2 2 2\n1 2 /\n", ok(2, 2, 2, bits_of({1.0, 2.0, 0.0, 0.0}))},
      {"2 2 2\n1 2 3 4", ok(2, 2, 2, bits_of({1.0, 2.0, 3.0, 4.0}))},
      {"2 2 2\n1.5+3 1.5d0 .5 5.\n", ok(2, 2, 2, bits_of({1500.0, 1.5, 0.5, 5.0}))},
      {"1 4 2\n-inf NaN(x) 1e999 0.1\n",
       ok(1, 4, 2, {0xFFF0000000000000, 0x7FF8000000000000, 0x7FF0000000000000, 0x3FB999999999999A})},
      // No matrix items: one line is still read and discarded.
      {"0 3 2\n\n", ok(0, 3, 2)},
      {"0 3 2\nanything at all\n", ok(0, 3, 2)},
      {"2 0 2\n\n", ok(2, 0, 2)},
      {"2 -5 2\nx\n", ok(2, -5, 2)},
  });
}

TEST(ListReader, MatrixFailures) {
  check_rows({
      {"3 2 2\n", matrix_fails(ok(3, 2, 2, bits_of({0, 0, 0, 0, 0, 0})), "End of file")},
      {"3 2 2", matrix_fails(ok(3, 2, 2, bits_of({0, 0, 0, 0, 0, 0})), "End of file")},
      {"0 3 2\n", matrix_fails(ok(0, 3, 2), "End of file")},
      {"0 3 2", matrix_fails(ok(0, 3, 2), "End of file")},
      // The character looked at after the comma is the statement's own.
      {"0 3 2,\n", matrix_fails(ok(0, 3, 2), "End of file")},
      {"2 2 2\n1 2\n3\n", matrix_fails(ok(2, 2, 2, bits_of({1, 2, 3, 0})), "End of file")},
      // A slash as the very last character: the line cannot be finished.
      {"2 2 2\n1 2 3 4/", matrix_fails(ok(2, 2, 2, bits_of({1, 2, 3, 4})), "End of file")},
      {"2 2 2\n1 2/", matrix_fails(ok(2, 2, 2, bits_of({1, 2, 0, 0})), "End of file")},
      // Items are numbered (i - 1) * nvar + j within the matrix statement.
      {"2 3 2\n1 2 3\n1.5abc 5 6\n",
       matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 0, 0, 0})), "Bad real number in item 4 of list input")},
      {"2 3 2\n1 2 3\n1.2.3\n",
       matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 0, 0, 0})), "Bad real number in item 4 of list input")},
      {"2 3 2\n1 2 3\n1.5e\n",
       matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 0, 0, 0})), "Bad real number in item 4 of list input")},
      {"2 3 2\n1 2 3\n1.5e", matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 0, 0, 0})), "End of file")},
      {"2 3 2\n1 2 3\n4 +", matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 4, 0, 0})), "End of file")},
      {"2 3 2\n1 2 3\n4 2*", matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 4, 0, 0})), "End of file")},
      {"2 3 2\n1 2 3\n.\n",
       matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 0, 0, 0})), "Error during floating point read")},
      {"2 3 2\n1 2 3 4 inf x\n", matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 4, INFINITY, 0})),
                                              "Bad real number in item 6 of list input")},
      {"2 3 2\n1 2 0*3\n",
       matrix_fails(ok(2, 3, 2, bits_of({1, 2, 0, 0, 0, 0})), "Zero repeat count in item 3 of list input")},
      {"2 3 2\n1 2 3 4 200000001*1\n", matrix_fails(ok(2, 3, 2, bits_of({1, 2, 3, 4, 0, 0})),
                                                    "Repeat count overflow in item 5 of list input")},
  });
}

TEST(ListReader, TheLineOfAFailure) {
  struct Case {
    std::string text;
    std::int64_t line;  // where the failure is found
  };
  const std::vector<Case> cases = {
      {"3 2 x\n", 1},
      {"\n\n  \n3\n2\n2.5\n", 6},
      {"2 3 2\n1 2 3\n1.5abc 5 6\n", 3},
      {"2 3 2\r\n1 2 3\r\n1.5abc 5 6\r\n", 3},
      {"2 3 2\n1 2 3\n\n\n4 5 .\n", 5},
      {"2 3 2\n1 2\n3 4 5 0*1\n", 3},
      // The end of the file: after the last LF taken.
      {"2 3 2\n1 2 3\n4\n", 4},
      {"2 3 2\n1 2 3\n4", 3},
      {"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    ListReader reader(c.text, kInputUnit, kInputFileName);
    const auto a1 = std::make_unique<Matrix>();
    bool failed = false;
    try {
      const Header header = reader.read_header();
      reader.read_matrix(header, *a1);
    } catch (const IoError&) {
      failed = true;
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(reader.line(), c.line);
  }
  // After a header that ends its line, the reader stands on the next one.
  ListReader reader(std::string_view("\n3 2\n 2 junk\n1 2\n"), kInputUnit, kInputFileName);
  (void)reader.read_header();
  EXPECT_EQ(reader.line(), 4);
}

TEST(ListReader, CrLfFileReadsAsTheLfFile) {
  const std::vector<std::string> lf_files = {
      "3 2 2\n1.5 2\n\n  3,\n4\n5 ,\n,\n",
      "\n\n4 2 2 extra\n1,\n2 3\n4 ; 5\n  \n6 7 8\n",
      "2 3 2\n1 2 3\n1.5abc 5 6\n",
      "2 2 2\n1 2\n/\n",
      "0 3 2,\n",
  };
  for (const std::string& lf : lf_files) {
    std::string crlf;
    for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    SCOPED_TRACE(::testing::PrintToString(lf));
    EXPECT_EQ(read_text(crlf), read_text(lf));
  }

  // A full-size file, over many buffer chunks.
  std::string lf = "10000 20 5\n";
  for (int i = 1; i <= 10000; ++i) {
    for (int j = 1; j <= 20; ++j)
      lf += std::to_string(i % 97) + "." + std::to_string(j) + (j % 7 == 0 ? ",\n" : " ");
    lf += "\n";
  }
  std::string crlf;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Outcome from_lf = read_text(lf);
  EXPECT_EQ(from_lf.error, "");
  EXPECT_EQ(from_lf.bits.size(), 200000u);
  EXPECT_EQ(read_text(crlf), from_lf);
}

TEST(ListReader, HeaderBeyondTheTableIsNeverStoredOutside) {
  // The driver refuses such headers; the reader still must not write past
  // a row of the table, nor past its last row, where the guard lies.
  struct GuardedMatrix {
    Matrix a1;
    std::array<double, 64> guard{};
  };
  const auto read_guarded = [](const std::string& text, GuardedMatrix& m) {
    const auto ws = std::make_unique<Header>();
    ListReader reader(text, kInputUnit, kInputFileName);
    reader.read_header(*ws);
    reader.read_matrix(*ws, m.a1);
  };
  // The 25 values of object 1 leave row 2 untouched.
  std::string values = "1 25 1\n";
  for (int j = 1; j <= 25; ++j) values += "7 ";
  values += "\n";
  auto m = std::make_unique<GuardedMatrix>();
  read_guarded(values, *m);
  for (int j = 1; j <= kMaxVariables; ++j) EXPECT_EQ(m->a1(1, j), 7.0);
  for (int j = 1; j <= kMaxVariables; ++j) EXPECT_EQ(m->a1(2, j), 0.0);

  // One object more than the table holds, with more variables than a row.
  values = std::to_string(kMaxInputObjects + 1) + " " + std::to_string(kMaxVariables + 2) + " 1\n";
  for (int i = 1; i <= kMaxInputObjects + 1; ++i) {
    for (int j = 1; j <= kMaxVariables + 2; ++j) values += std::to_string(i % 1000 + j) + " ";
    values += "\n";
  }
  m = std::make_unique<GuardedMatrix>();
  read_guarded(values, *m);
  EXPECT_EQ(m->a1(kMaxInputObjects, kMaxVariables), kMaxInputObjects % 1000 + kMaxVariables);
  for (const double g : m->guard) EXPECT_EQ(g, 0.0);
}

TEST(ListReader, LongLinesAndValues) {
  // A 50 MB run of blanks between two values.
  std::string text = "2 1 1\n1" + std::string(50000000, ' ') + "2\n";
  EXPECT_EQ(read_text(text), ok(2, 1, 1, bits_of({1.0, 2.0})));

  // A 50 MB tail after the header on its line is discarded.
  text = "2 1 1 " + std::string(50000000, 'x') + "\n3\n4\n";
  EXPECT_EQ(read_text(text), ok(2, 1, 1, bits_of({3.0, 4.0})));

  // A 100 MB value: a hundred million zeros after the point, scaled back.
  text = "1 2 1\n0." + std::string(100000000, '0') + "15e100000001 -2\n";
  EXPECT_EQ(read_text(text), ok(1, 2, 1, bits_of({1.5, -2.0})));
}

// The reader hands an item to its scanner one buffer chunk (64 KiB) at a
// time. Each item below is placed so that a chunk boundary falls before,
// inside and after it, at every position.
TEST(ListReader, ItemsAcrossAChunkBoundary) {
  const auto matrix_bad = [](std::int32_t nvar) {
    return matrix_fails(ok(1, nvar, 1, std::vector<std::uint64_t>(static_cast<std::size_t>(nvar), 0)),
                        "Bad real number in item 1 of list input");
  };
  struct Case {
    std::string header;  // the first line
    std::string item;    // at the start of the second line, after the padding
    std::string tail;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {"1 1 1", "-12.375", "\n", ok(1, 1, 1, {0xC028C00000000000})},
      {"1 1 1", "000000.000000100e+7", "\n", ok(1, 1, 1, bits_of({1.0}))},
      {"1 1 1", "1.00000000000000011102230246251565404236316680908203125", "\n", ok(1, 1, 1, bits_of({1.0}))},
      {"1 1 1", "1.5+3", "", ok(1, 1, 1, bits_of({1500.0}))},
      {"1 2 1", "-NaN(abc)", " 2\n", ok(1, 2, 1, {0xFFF8000000000000, 0x4000000000000000})},
      {"1 1 1", "-Infinity", "\r\n", ok(1, 1, 1, {0xFFF0000000000000})},
      {"1 3 1", "3*1.5", "\n", ok(1, 3, 1, bits_of({1.5, 1.5, 1.5}))},
      {"1 3 1", "0003*", " 9\n", ok(1, 3, 1, bits_of({0, 0, 0}))},
      {"1 2 1", "1.5abc", " 2\n", matrix_bad(2)},
      {"1 1 1", "nan(x)y", "\n", matrix_bad(1)},
      {"1 1 1", "1.5e", "", matrix_fails(ok(1, 1, 1, bits_of({0})), "End of file")},
      {"1 1 1", "0000*1", "\n",
       matrix_fails(ok(1, 1, 1, bits_of({0})), "Zero repeat count in item 1 of list input")},
  };
  for (const Case& c : cases) {
    const std::string head = c.header + "\n";
    for (std::size_t start = ByteSource::kChunkSize - c.item.size() - 2; start <= ByteSource::kChunkSize + 3;
         ++start) {
      const std::string text = head + std::string(start - head.size(), ' ') + c.item + c.tail;
      SCOPED_TRACE("item '" + c.item + "' at byte " + std::to_string(start));
      ASSERT_EQ(read_text(text), c.expected);
    }
  }

  // Header items, with the padding before the first of them.
  struct HeaderCase {
    std::string items;
    Outcome expected;
  };
  const std::vector<HeaderCase> header_cases = {
      {"-0000000000002147483648 2*7", ok(-2147483647 - 1, 7, 7)},
      {"99999999999x 1 1", header_fails("Bad integer for item 1 in list input")},
      {"2147483648 1 1", header_fails("Integer overflow while reading item 1")},
      {"3*-", header_fails("End of file")},
  };
  for (const HeaderCase& c : header_cases) {
    for (std::size_t start = ByteSource::kChunkSize - c.items.size(); start <= ByteSource::kChunkSize + 3;
         ++start) {
      SCOPED_TRACE("header '" + c.items + "' at byte " + std::to_string(start));
      ASSERT_EQ(read_header_text(std::string(start, ' ') + c.items), c.expected);
    }
  }
}

// Items spanning several chunks, where what decides the result lies far
// from where it is seen: the digit beyond the 800 kept, the digits of an
// integer after a long run of zeros, the bad character after an overflow.
TEST(ListReader, ItemsSpanningManyChunks) {
  const std::string midpoint_after_one = "1.00000000000000011102230246251565404236316680908203125";
  const std::string zeros(300000, '0');
  check_rows({
      // 1 + 2^-53 ties to even (1.0); a nonzero digit 300000 digits on
      // rounds up, whether it is a 1 or stands after more zeros.
      {"1 2 1\n" + midpoint_after_one + zeros + " " + midpoint_after_one + zeros + "1\n",
       ok(1, 2, 1, {0x3FF0000000000000, 0x3FF0000000000001})},
      {"1 1 1\n" + midpoint_after_one + zeros + "1" + zeros + "e0", ok(1, 1, 1, {0x3FF0000000000001})},
      // Leading zeros: before the point they do not count; after it they
      // scale the value.
      {"1 1 1\n-" + zeros + "1.5\n", ok(1, 1, 1, bits_of({-1.5}))},
      {"1 1 1\n." + zeros + "15e300001\n", ok(1, 1, 1, bits_of({1.5}))},
  });
  const std::vector<Row> header_rows = {
      {"-" + zeros + "2147483648 " + zeros + "2147483647 " + zeros + "\n",
       ok(-2147483647 - 1, 2147483647, 0)},
      {"1 " + zeros + "2147483648\n", header_fails("Integer overflow while reading item 2", 1)},
      // The form is judged before the range: an overflow followed by a bad
      // character is a bad integer, also when the end of the file follows.
      {"1 " + std::string(300000, '9') + "x 1\n", header_fails("Bad integer for item 2 in list input", 1)},
      {"1 " + std::string(300000, '9') + "-", header_fails("Bad integer for item 2 in list input", 1)},
      {"1 " + std::string(300000, '9') + "\n", header_fails("Integer overflow while reading item 2", 1)},
      {zeros + "2*" + zeros + "5 " + zeros + "\n", ok(5, 5, 0)},
  };
  for (const Row& row : header_rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text.substr(0, 20)));
    EXPECT_EQ(read_header_text(row.text), row.expected);
  }
}

// Values of a hundred million characters, of each kind, read in constant
// memory (the file's bytes are the only copy).
TEST(ListReader, HundredMegabyteValues) {
  constexpr std::size_t kLong = 100000000;
  const Outcome bad_real = matrix_fails(ok(1, 1, 1, bits_of({0})), "Bad real number in item 1 of list input");
  const Outcome matrix_eof = matrix_fails(ok(1, 1, 1, bits_of({0})), "End of file");
  constexpr bool kHeaderOnly = true;
  struct LongRow {
    const char* before;
    char fill;  // kLong of these
    const char* after;
    bool header_only;
    Outcome expected;
  };
  const std::vector<LongRow> rows = {
      // Significant digits all the way: 0.333... is nearest to 1/3.
      {"1 1 1\n0.", '3', "\n", false, ok(1, 1, 1, {0x3FD5555555555555})},
      {"1 1 1\n-1", '0', "e-100000000\n", false, ok(1, 1, 1, bits_of({-1.0}))},
      // Trailing zeros after the point.
      {"1 1 1\n1.5", '0', "\n", false, ok(1, 1, 1, bits_of({1.5}))},
      // Leading zeros, of an integer and of a real's integer part.
      {"", '0', "7 2 3\n", kHeaderOnly, ok(7, 2, 3)},
      {"1 1 1\n", '0', "2.5\n", false, ok(1, 1, 1, bits_of({2.5}))},
      // A long text of a NaN.
      {"1 1 1\n-nan(", 'x', ")\n", false, ok(1, 1, 1, {0xFFF8000000000000})},
      // A long run that turns bad at its very end.
      {"1 1 1\n1.", '5', "x\n", false, bad_real},
      {"1 1 1\nnan(", 'x', ")y\n", false, bad_real},
      {"1 ", '9', "x 1\n", kHeaderOnly, header_fails("Bad integer for item 2 in list input", 1)},
      {"1 ", '9', " 1\n", kHeaderOnly, header_fails("Integer overflow while reading item 2", 1)},
      // A long run that meets the end of the file: an unfinished form, and
      // finished ones.
      {"1 1 1\n1.", '5', "e", false, matrix_eof},
      {"1 1 1\nnan(", 'x', "", false, matrix_eof},
      {"1 1 1\n", '0', "3*", false, matrix_eof},
      {"1 1 1\n0.", '3', "", false, ok(1, 1, 1, {0x3FD5555555555555})},
      {"1 2 ", '0', "3", kHeaderOnly, ok(1, 2, 3)},
  };
  // One buffer for every text: a fresh 100 MB each time would cost more in
  // page faults than the reading itself.
  std::string text;
  text.reserve(kLong + 64);
  for (const LongRow& row : rows) {
    text.assign(row.before).append(kLong, row.fill).append(row.after);
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 12)) + "..." +
                 ::testing::PrintToString(text.substr(text.size() - 12)));
    EXPECT_EQ(row.header_only ? read_header_text(text) : read_text(text), row.expected);
  }
}

TEST(ListReader, ThroughARealFile) {
  const testing::ScratchDir dir;
  dir.write("CLUSDAT", "3 2 2\r\n1 2\r\n3 4\r\n5 6\r\n");
  const OpenedUnit unit = open_unit((dir / "CLUSDAT").string(), kInputUnit, kStmtOpenInput);
  ListReader reader(unit.fd.get(), unit.action, kInputUnit, kInputFileName);
  EXPECT_EQ(collect(reader), ok(3, 2, 2, bits_of({1, 2, 3, 4, 5, 6})));

  // A missing file is created empty; its header fails with end of file.
  const OpenedUnit fresh = open_unit((dir / "NEW").string(), kInputUnit, kStmtOpenInput);
  ListReader empty_reader(fresh.fd.get(), fresh.action, kInputUnit, kInputFileName);
  EXPECT_EQ(collect(empty_reader), header_fails("End of file"));
  EXPECT_EQ(dir.read("NEW"), "");
}

TEST(ListReader, WriteOnlyUnitRefusesToRead) {
  ListReader reader(-1, UnitAction::Write, kInputUnit, kInputFileName);
  Header ws;
  try {
    reader.read_header(ws);
    FAIL() << "the header read succeeded";
  } catch (const IoError& error) {
    EXPECT_EQ(format_diagnostic(error),
              diagnostic(kStmtReadHeader, "Cannot read from file opened for WRITE"));
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define VARSCREEN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARSCREEN_ASAN 1
#endif
#endif

TEST(ListReader, AValueLongerThanTheMemoryLeftReadsInPlace) {
#ifdef VARSCREEN_ASAN
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#else
  // In a child whose address space is capped 100 MB above what it uses, a
  // 150 MB value could never be held in memory (the child shows that a
  // 150 MB allocation fails), yet it reads: the reader keeps no value's
  // characters. The child sends back its finding through a pipe.
  const testing::ChildResult child = testing::in_child(false, [] {
    std::string answer;
    {
      const std::string text = "1 1 1\n1.5" + std::string(150000000, '0') + "\n";
      long pages = 0;
      std::ifstream("/proc/self/statm") >> pages;
      const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 100000000;
      const rlimit limit{cap, cap};
      bool capped = pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
      if (capped) {
        void* volatile copy = std::malloc(text.size());
        capped = copy == nullptr;  // an allocation that got through shows no real cap
        std::free(copy);
      }
      if (!capped) {
        answer = "no limit";
      } else {
        const Outcome outcome = read_text(text);
        answer = outcome == ok(1, 1, 1, bits_of({1.5})) ? "read" : ::testing::PrintToString(outcome);
      }
    }
    return answer;
  });
  ASSERT_TRUE(child.exited_normally);
  const std::string& answer = child.text;
  if (answer == "no limit") GTEST_SKIP() << "cannot cap the address space here";
  EXPECT_EQ(answer, "read");
#endif
}

}  // namespace
}  // namespace varscreen
