#include "io/plain_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/byte_source.hpp"
#include "support/reader_paths.hpp"

namespace varscreen {
namespace {

// Where a run over the bytes alone stops: each stop is a place where the
// reader's own steps must take over, so a run that went one item further
// would take a separator or a form it does not know.
TEST(PlainRun, StopsWhereTheReadersStepsTakeOver) {
  struct Case {
    std::string bytes;  // the whole buffer; the run starts at its first byte
    std::int64_t most;
    std::vector<double> values;  // the items taken
    std::size_t end;             // where the last item's separator step stopped
    bool line_end;
  };
  const std::vector<Case> cases = {
      // Blanks and line feeds only; the last number's step must see the
      // byte after its blanks, so a number at the end of the bytes, or
      // blanks reaching it, stay with the reader.
      {"1 2 3\n", 5, {1, 2, 3}, 6, true},
      {"1 2 3\n", 2, {1, 2}, 4, false},
      {"1 2 3 ", 5, {1, 2}, 4, false},
      {"1 2 3", 5, {1, 2}, 4, false},
      {"-1.5e3\t+.5 \n7", 5, {-1500, 0.5}, 12, true},
      // Empty and blank lines before the next item; the step itself ends
      // at the first line feed.
      {"1\n\n \t\n2\n", 5, {1, 2}, 8, true},
      {"1\n\n \t\n", 5, {1}, 2, true},
      // A separator the reader handles: comma, semicolon, slash, lone CR.
      {"1 2,3 ", 5, {1}, 2, false},
      {"1 2 ,3 ", 5, {1}, 2, false},
      {"1\t2;3 ", 5, {1}, 2, false},
      {"1 2/ ", 5, {1}, 2, false},
      {"1 2 /", 5, {1}, 2, false},
      {"1 2\r3 ", 5, {1}, 2, false},
      {"1\n,2 ", 5, {1}, 2, true},
      {"1\n\r2 ", 5, {1}, 2, true},
      {"1\n/2 ", 5, {1}, 2, true},
      // A form of the scanner's: the item before it is taken, it is not.
      {"1 3*2 ", 5, {1}, 2, false},
      {"1 2x ", 5, {1}, 2, false},
      {"1 1.5d3 ", 5, {1}, 2, false},
      {"1 1.5+3 ", 5, {1}, 2, false},
      {"1 inf ", 5, {1}, 2, false},
      {"1 1e999 ", 5, {1}, 2, false},
      {"1 x", 5, {1}, 2, false},
      {"1 12345678901234567890123456789012345678901 ", 5, {1}, 2, false},
      {"x 1 ", 5, {}, 0, false},
      {"1 2 ", 0, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + ", at most " + std::to_string(c.most));
    std::vector<double> values;
    const char* const begin = c.bytes.data();
    const PlainRun run = read_plain_run(begin, begin + c.bytes.size(), c.most,
                                        [&values](double value) { values.push_back(value); });
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(run.items, static_cast<std::int64_t>(c.values.size()));
    if (!c.values.empty()) {
      EXPECT_EQ(run.end - begin, static_cast<std::ptrdiff_t>(c.end));
      EXPECT_EQ(run.line_end, c.line_end);
    }
  }
}

// Runs broken off by everything the reader's steps handle, in chunks of
// every size up to the whole text (so that a chunk ends at every byte of
// every run), read by runs and by tokens, against the scanner alone: the
// same values, and the same diagnostic at the same line and item.
TEST(PlainRun, ReaderGivesTheScannersReadingAtEveryChunkSize) {
  const std::vector<std::string> texts = {
      "3 4 1\n1.5 -2 +.25\t1e3\n 4 5 6\n\n  7\n8 9 10 11\n",
      "2 3 1\n\n\n 1 2 3 4 5 6\n",
      "2 3 1 9 9\n1  2 \t 3   \n\n\n4 5 6   ",
      "2 3 1\n1 2 3 4 5 6",
      "2 3 1\n1 2 3\n4 5 6\n\n7\n",
      "2 3 1\n1 2 3 4 5 6 7 8 junk\n",
      "2 3 1\n1 2 3 4 5\n6 x",
      "2 3 1\n1,2 3 4 5 6\n",
      "2 3 1\n1 2 3,4 5 6\n",
      "2 3 1\n1 2 3 ;4 5 6\n",
      "2 3 1\n1 2 , 3 , , 6\n",
      "2 3 1\n1 2 3 4 5 6,\n7\n",
      "2 3 1\n1 2 3 4 5 6 /",
      "2 3 1\n1 2\r3 4 5 6\n",
      "2 3 1\r\n1 2 3\r\n4 5 6\r\n",
      "2 3 1\n1 2 2*3 4 5\n",
      "2 3 1\n1 2 3 4 2* 6\n",
      "2 3 1\n1 2 1.5d0 4 5 6",
      "2 3 1\n1 2 inf 4 -nan 6\n",
      "2 3 1\n1 2 3/\n4 5 6\n",
      "3 2 1\n1 2\n/3 4 5 6\n",
      "3 2 1\n1 2\n,3 4 5 6\n",
      "3 2 1\n1 2,\n,3 4 5 6\n",
      "1 2 1\n12345678901234567890123456789012345678901 2\n",
      "1 22 1\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\n",
      // Failures after a run, at the line and item the scanner names.
      "2 3 1\n1 2 3\n4 5\n",
      "2 3 1\n1 2 3\n4 5\n\n \n",
      "2 3 1\n1 2 3\n4 5 6x\n",
      "2 3 1\n1 2 3 4 1.5e 6\n",
      "2 3 1\n1 2 3 4 5 -\n",
      "2 3 1\n1 2 3 4 0*5 6\n",
      "2 3 1\n1 2 3 4 5 6/",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    std::vector<std::size_t> chunks;
    for (std::size_t chunk = 1; chunk <= text.size(); ++chunk) chunks.push_back(chunk);
    chunks.push_back(ByteSource::kChunkSize);
    testing::expect_same_reading(text, chunks);
  }
}

}  // namespace
}  // namespace varscreen
