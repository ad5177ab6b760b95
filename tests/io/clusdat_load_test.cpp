/*
 * Feeds small and large tables to the loader, from memory and through a file descriptor, and
 * checks either the header or the stage, line, item and message of a failure. The caller owns the
 * matrix and its row count and passes both to each load, so a table used again must keep the pair
 * together. One list of cases serves both sources. Later tests look at stored values, at reused
 * tables and at the options that change how a header is judged.
 */
#include "io/clusdat_load.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/unique_fd.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

// A load's outcome in one line: "ok nobj nvar ncl" or "header|matrix LINE
// ITEM: message".
std::string outcome(const LoadResult& result) {
  if (!result.failure) {
    return "ok " + std::to_string(result.header.nobj) + " " + std::to_string(result.header.nvar) + " " +
           std::to_string(result.header.ncl);
  }
  const LoadFailure& failure = *result.failure;
  // Item 0 marks a failure that belongs to no single item, such as a refused header.
  return std::string(failure.stage == LoadStage::Header ? "header " : "matrix ") +
         std::to_string(failure.line) + " " + std::to_string(failure.item) + ": " + failure.message;
}

struct Case {
  const char* text;
  const char* expected;
};

// Every kind of failure, each on the line where it is found.
const Case kCases[] = {
    {"3 2 2\n1 2\n3 4\n5 6\n", "ok 3 2 2"},
    {"3 2 2\r\n1 2\r\n3 4\r\n5 6", "ok 3 2 2"},
    {"5 0 3\n\n", "ok 5 0 3"},
    {"", "header 1 1: End of file"},
    {"\n\n", "header 2 1: End of file"},
    {"3 2\n", "header 1 3: End of file"},
    {"3 2 x\n", "header 1 3: Bad integer for item 3 in list input"},
    {"2147483648 2 2\n", "header 1 1: Integer overflow while reading item 1"},
    {"0*5 2 2\n", "header 1 1: Zero repeat count in item 1 of list input"},
    {"3 2 2\n", "matrix 1 1: End of file"},
    {"3 2 2\n1 2\n3 4\n5", "matrix 4 6: End of file"},
    {"3 2 2\n1 2\n3 4\n5\n", "matrix 4 6: End of file"},
    {"\n\n3\n2\n2\n1 2\n3 4\n5 1e\n", "matrix 8 6: Bad real number in item 6 of list input"},
    {"\n\n3\n2\n2\n1 2\n3 4\n5 1e", "matrix 8 6: End of file"},
    {"2 2 2\r\n1 2\r\n3 four\r\n", "matrix 3 4: Bad real number in item 4 of list input"},
    {"2 2 2\n1 2\n\n\n.\n", "matrix 5 3: Error during floating point read"},
    {"2 2 2\n1 300000000*4\n", "matrix 2 2: Repeat count overflow in item 2 of list input"},
    // Refused headers, on the line where the header ended.
    {"20000 2 2\n", "header 1 0: Header gives 20000 objects; from 2 to 10000 are allowed"},
    {"\n1 2 2\n", "header 2 0: Header gives 1 objects; from 2 to 10000 are allowed"},
    {"5\n21\n2\n", "header 3 0: Header gives 21 variables; at most 20 are allowed"},
    {"5 2 21", "header 1 0: Header gives 21 clusters; from 1 to 20 are allowed"},
};

class Loaded {
 public:
  // The empty parentheses value-initialise the matrix; the tests count on a new table reading 0
  // where a load stores nothing.
  std::unique_ptr<InputMatrix> values = std::make_unique<InputMatrix>();
  std::int32_t rows_written = 0;
};

TEST(ClusdatLoad, FromBytesGivesTheHeaderOrWhereAndWhyItFailed) {
  for (const Case& c : kCases) {
    Loaded table;
    // PrintToString escapes control characters, so a failing case shows its CR and LF.
    EXPECT_EQ(outcome(load_clusdat(c.text, *table.values, table.rows_written)), c.expected)
        << ::testing::PrintToString(c.text);
  }
}

// The same file through a descriptor: the same outcome and the same values.
TEST(ClusdatLoad, FromADescriptorAsFromBytes) {
  const testing::ScratchDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    dir.write("CLUSDAT", c.text);
    const UniqueFd file(::open((dir / "CLUSDAT").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.valid());
    Loaded from_file;
    Loaded from_bytes;
    const std::string through_fd =
        outcome(load_clusdat(file.get(), UnitAction::Read, *from_file.values, from_file.rows_written));
    EXPECT_EQ(through_fd, outcome(load_clusdat(c.text, *from_bytes.values, from_bytes.rows_written)));
    EXPECT_EQ(from_file.rows_written, from_bytes.rows_written);
    // Compares the whole table, so after a failure both sources must have stored the same items. A
    // case with a NaN would fail here, as NaN is unequal to itself.
    EXPECT_TRUE(from_file.values->data == from_bytes.values->data);
  }
}

// An input of many chunks that ends one object short, after its last LF:
// the end of the file is found on the last line, through either source.
TEST(ClusdatLoad, TheEndOfALongInputIsOnItsLastLine) {
  std::string text = "3000 20 2\n";
  for (int i = 1; i < 3000; ++i) {
    for (int j = 1; j <= 20; ++j) text += std::to_string(i * 20 + j) + ".125 ";
    text += "\n";
  }
  // Guards the premise of the test: shorter rows could fit in a few chunks, and the test would
  // pass without crossing their boundaries.
  ASSERT_GT(text.size(), std::size_t{4} * 64 * 1024);
  // The 2999 full objects hold 2999 x 20 = 59980 items, so the first missing one is 59981.
  const std::string expected = "matrix 3000 59981: End of file";
  Loaded from_bytes;
  EXPECT_EQ(outcome(load_clusdat(text, *from_bytes.values, from_bytes.rows_written)), expected);

  const testing::ScratchDir dir;
  dir.write("CLUSDAT", text);
  const UniqueFd file(::open((dir / "CLUSDAT").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.valid());
  Loaded from_file;
  EXPECT_EQ(outcome(load_clusdat(file.get(), UnitAction::Read, *from_file.values, from_file.rows_written)),
            expected);
  // What was read before the failure stays in the table: 59980 + 20 + 0.125 = 60000.125, which a
  // double holds exactly.
  EXPECT_EQ((*from_file.values)(2999, 20), 2999.0 * 20 + 20 + 0.125);
}

TEST(ClusdatLoad, AWriteOnlyConnectionFailsAtTheHeader) {
  Loaded table;
  // No descriptor is open as -1, so this message can only come from a check of the action made
  // before any read.
  EXPECT_EQ(outcome(load_clusdat(-1, UnitAction::Write, *table.values, table.rows_written)),
            "header 1 0: Cannot read from file opened for WRITE");
  EXPECT_EQ(table.rows_written, 0);
}

TEST(ClusdatLoad, StoresTheMatrixObjectByObject) {
  Loaded table;
  // The header takes three items and drops the rest of its line. Then 1.5+3 is 1.5 x 10^3, 2*
  // leaves items 2 and 3 as they are, which are (1,2) and (2,1), and the blank line adds nothing.
  const LoadResult result =
      load_clusdat("3 2 2 ignored\n1.5+3, 2*\n\n-inf .5 NaN(x)\n", *table.values, table.rows_written);
  ASSERT_EQ(outcome(result), "ok 3 2 2");
  const InputMatrix& v = *table.values;
  EXPECT_EQ(v(1, 1), 1500.0);
  EXPECT_EQ(v(1, 2), 0.0);  // a null value keeps its 0
  EXPECT_EQ(v(2, 1), 0.0);
  EXPECT_EQ(v(2, 2), -INFINITY);
  EXPECT_EQ(v(3, 1), 0.5);
  EXPECT_TRUE(std::isnan(v(3, 2)));
  EXPECT_EQ(table.rows_written, 3);
}

// A table reused by later loads: whatever an earlier load wrote, a later
// one sees zeros wherever it writes nothing, also after failures and a
// refused header in between.
TEST(ClusdatLoad, ALaterLoadSeesNoValueOfAnEarlierOne) {
  std::string dense = "40 6 4\n";
  // The values run from 1 to 17 and are never 0, so a leftover cannot pass for a cleared cell.
  for (int k = 1; k <= 40 * 6; ++k) dense += std::to_string(k % 17 + 1) + " ";
  dense += "\n";
  // In turn a full load, one that ends after 7 of its 32 items, and a header refused for its
  // single object.
  const std::vector<std::string> earlier = {dense, "8 4 2\n1 2 3 4 5 6 7", "1 5 3\n1 2 3 4 5\n"};
  for (const std::string& before : earlier) {
    SCOPED_TRACE(::testing::PrintToString(before.substr(0, 20)));
    Loaded table;
    (void)load_clusdat(dense, *table.values, table.rows_written);
    (void)load_clusdat(before, *table.values, table.rows_written);
    // The slash ends the input after 3 of 15 items; the other 12 must read 0.
    const LoadResult last = load_clusdat("5 3 2\n4 4 9 /\n", *table.values, table.rows_written);
    ASSERT_EQ(outcome(last), "ok 5 3 2");
    Loaded fresh;
    (void)load_clusdat("5 3 2\n4 4 9 /\n", *fresh.values, fresh.rows_written);
    EXPECT_TRUE(table.values->data == fresh.values->data);
    // Counts the rows of the accepted header, though the slash came in the first one.
    EXPECT_EQ(table.rows_written, 5);
  }
}

TEST(ClusdatLoad, RowsWrittenStopAtTheTablesCapacity) {
  Loaded table;
  // Sets up by hand the state a load of 7 rows leaves, with a value in the last column of the last
  // row.
  table.rows_written = 7;  // an earlier load's
  (*table.values)(7, 20) = 3.0;
  const LoadResult refused = load_clusdat("30000 2 2\n", *table.values, table.rows_written);
  EXPECT_TRUE(refused.failure.has_value());
  EXPECT_EQ(table.rows_written, 0);
  // The bits are compared because -0.0 == 0.0 would hold as well.
  EXPECT_EQ(std::bit_cast<std::uint64_t>((*table.values)(7, 20)), 0u);
}

TEST(ClusdatLoad, OptionsReplaceTheClustersAndAskForVariables) {
  Loaded table;
  LoadOptions clusters;
  // The option takes the place of the file's count before the range check: 99 would be refused, 3
  // is accepted. In the same way the 0 below is refused although the file gives a valid 2.
  clusters.clusters = 3;
  EXPECT_EQ(outcome(load_clusdat("2 1 99\n1\n2\n", *table.values, table.rows_written, clusters)), "ok 2 1 3");
  clusters.clusters = 0;
  EXPECT_EQ(outcome(load_clusdat("2 1 2\n1\n2\n", *table.values, table.rows_written, clusters)),
            "header 1 0: Header gives 0 clusters; from 1 to 20 are allowed");

  LoadOptions variables;
  variables.variables = VariableCount::AtLeastOne;
  EXPECT_EQ(outcome(load_clusdat("5 0 2\n\n", *table.values, table.rows_written, variables)),
            "header 1 0: Header gives 0 variables; from 1 to 20 are allowed");
  EXPECT_EQ(outcome(load_clusdat("5 0 2\n\n", *table.values, table.rows_written)), "ok 5 0 2");
}

}  // namespace
}  // namespace varscreen
