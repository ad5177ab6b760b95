// Whole runs of the program in a scratch directory. Every expected report is
// worked out by hand from the data; the time line is checked by its shape.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_dir.hpp"

namespace varscreen::testing {
namespace {

const std::string kCrLf = "\r\n";

std::string diagnostic(int statement, const std::string& file_part, const std::string& message) {
  return "At line " + std::to_string(statement) + " of file varscreen.cpp (unit = " + file_part + ")\n" +
         "Runtime error: " + message + "\n";
}

// True for " TIME = " and an F8.2 field of a value from 0 to 99999.99,
// then CR LF.
bool is_time_line(const std::string& line) {
  if (line.size() != 18 || line.compare(0, 8, " TIME = ") != 0 || line.compare(16, 2, kCrLf) != 0)
    return false;
  const std::string field = line.substr(8, 8);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos || field[5] != '.' || first > 4) return false;
  for (std::size_t k = first; k < 8; ++k) {
    if (k != 5 && (field[k] < '0' || field[k] > '9')) return false;
  }
  return true;
}

// Splits a report into its ranking lines and checks the time line's shape.
std::string ranking_part(const std::string& report) {
  const std::size_t cut = report.size() >= 18 ? report.size() - 18 : 0;
  const std::string time = report.substr(cut);
  EXPECT_TRUE(is_time_line(time)) << time;
  return report.substr(0, cut);
}

std::string with_cr_lf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

struct ReportCase {
  const char* name;
  std::string clusdat;
  std::string ranking;  // the expected ranking lines, CR LF included
};

class ReportCases : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportCases, WritesTheRankingWorkedOutByHand) {
  const ReportCase& c = GetParam();
  ScratchDir dir;
  dir.write("CLUSDAT", c.clusdat);
  const RunResult result = run_program(dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.stderr_text;
  EXPECT_EQ(result.stderr_text, "");
  EXPECT_EQ(result.stdout_text, "");
  const std::string report = dir.read("SOLCLUS");
  EXPECT_EQ(ranking_part(report), c.ranking);
}

// Variables 1 and 2 group the objects alike (under other cluster numbers);
// variable 3 alternates. Their partitions are {1,2,3}{4,5,6} twice and
// {1,3,5}{2,4,6}. The pair counts of (1,3) are nboth 2, nfirst 4, nsecond 4,
// nneither 5 of 15, so the index is (7*15 - 117) / (225 - 117) = -1/9; the
// totals are 1 - 1/9, 1 - 1/9 and -2/9.
const std::string kTwoAlikeOneApart =
    "6 3 2\n"
    "0 10 0\n0 10 10\n0 10 0\n10 0 10\n10 0 0\n10 0 10\n";

// 600 objects: the run draws 100 of them. Variable 2 is variable 1 with its
// groups named the other way round, so whatever objects are drawn the two
// partitions agree fully (index 1.0), as long as both groups are met.
std::string large_relabelled() {
  std::string text = "600 2 2\n";
  for (int i = 1; i <= 600; ++i) text += (i % 2 == 0) ? "0.0 7.5\n" : "7.5 0.0\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ReportCases,
    ::testing::Values(
        ReportCase{"TwoAlikeOneApart", kTwoAlikeOneApart,
                   "    1 VARIABLE     1 TOPRI   0.888889" + kCrLf + "    2 VARIABLE     2 TOPRI   0.888889" +
                       kCrLf + "    3 VARIABLE     3 TOPRI  -0.222222" + kCrLf},
        // CR LF line ends read exactly as LF ones.
        ReportCase{"CrLfLineEnds", with_cr_lf(kTwoAlikeOneApart),
                   "    1 VARIABLE     1 TOPRI   0.888889" + kCrLf + "    2 VARIABLE     2 TOPRI   0.888889" +
                       kCrLf + "    3 VARIABLE     3 TOPRI  -0.222222" + kCrLf},
        // One variable: no pair, a total of 0.0.
        ReportCase{"OneVariable", "4 1 2\n1\n2\n8\n9\n", "    1 VARIABLE     1 TOPRI   0.000000" + kCrLf},
        // No variable: the time line alone. The matrix statement reads one
        // (empty) line.
        ReportCase{"NoVariable", "3 0 2\n\n", ""},
        // Two totals of exactly 1.0: the tie keeps the variables' order.
        ReportCase{"SubsampleOfLargeFile", large_relabelled(),
                   "    1 VARIABLE     1 TOPRI   1.000000" + kCrLf + "    2 VARIABLE     2 TOPRI   1.000000" +
                       kCrLf},
        // ncl = 1 puts every object in one cluster: every index is 0/0, NaN,
        // and every total NaN, which no exchange moves.
        ReportCase{"SingleClusterGivesNaN", "3 2 1\n1 2\n3 4\n5 6\n",
                   "    1 VARIABLE     1 TOPRI        NaN" + kCrLf + "    2 VARIABLE     2 TOPRI        NaN" +
                       kCrLf}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(EndToEnd, ReplacesALongOldReport) {
  ScratchDir dir;
  dir.write("CLUSDAT", kTwoAlikeOneApart);
  dir.write("SOLCLUS", std::string(10000, 'x'));
  ASSERT_EQ(run_program(dir.path()).exit_status, 0);
  const std::string report = dir.read("SOLCLUS");
  EXPECT_EQ(report.size(), 3u * 39u + 18u);
  EXPECT_EQ(report.find('x'), std::string::npos);
}

TEST(EndToEnd, MissingInputIsCreatedEmptyAndFailsAtTheHeader) {
  ScratchDir dir;
  const RunResult result = run_program(dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text, diagnostic(16, "1, file = 'CLUSDAT'", "End of file"));
  EXPECT_EQ(result.stdout_text, "");
  ASSERT_TRUE(dir.exists("CLUSDAT"));
  EXPECT_EQ(dir.read("CLUSDAT"), "");
  ASSERT_TRUE(dir.exists("SOLCLUS"));
  EXPECT_EQ(dir.read("SOLCLUS"), "");
}

TEST(EndToEnd, MalformedInputLeavesAnOldReportByteForByte) {
  ScratchDir dir;
  const std::string old_report = "    1 VARIABLE     1 TOPRI   0.500000\r\n TIME =     0.00\r\n";
  dir.write("CLUSDAT", "2 2 2\n1.0 2.0\n1.5abc 3\n");
  dir.write("SOLCLUS", old_report);
  const RunResult result = run_program(dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text,
            diagnostic(17, "1, file = 'CLUSDAT'", "Bad real number in item 3 of list input"));
  EXPECT_EQ(dir.read("SOLCLUS"), old_report);
}

// Each way a read can fail, at the header or at the matrix: the statement,
// the message, exit status 2, and the report file opened but not written.
TEST(EndToEnd, ReadFailuresNameTheirStatementAndMessage) {
  struct Row {
    const char* clusdat;
    int statement;
    const char* message;
  };
  const Row rows[] = {
      {"3 2 x\n", 16, "Bad integer for item 3 in list input"},
      {"2147483648 2 2\n", 16, "Integer overflow while reading item 1"},
      {"3 2\n", 16, "End of file"},
      {"3 2 2\n", 17, "End of file"},
      {"5 0 2", 17, "End of file"},  // no variables: the matrix statement still reads a line
      {"3 2 2\n1 2\n3 4\n5\n", 17, "End of file"},
      {"2 2 2\n1 0*4\n", 17, "Zero repeat count in item 2 of list input"},
      {"2 2 2\n1 300000000*4\n", 17, "Repeat count overflow in item 2 of list input"},
      {"2 2 2\n1 2\n\n.\n", 17, "Error during floating point read"},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    dir.write("CLUSDAT", row.clusdat);
    const RunResult result = run_program(dir.path());
    EXPECT_EQ(result.exit_status, 2) << row.clusdat;
    EXPECT_EQ(result.stderr_text, diagnostic(row.statement, "1, file = 'CLUSDAT'", row.message))
        << row.clusdat;
    EXPECT_EQ(result.stdout_text, "") << row.clusdat;
    ASSERT_TRUE(dir.exists("SOLCLUS")) << row.clusdat;
    EXPECT_EQ(dir.read("SOLCLUS"), "") << row.clusdat;
  }
}

TEST(EndToEnd, RefusedHeadersNameTheFieldAndLeaveTheReportAlone) {
  struct Row {
    const char* header;
    const char* message;
  };
  const Row rows[] = {
      {"1 2 2\n", "Header gives 1 objects; from 2 to 10000 are allowed"},
      {"10001 2 2\n", "Header gives 10001 objects; from 2 to 10000 are allowed"},
      {"5 25 2\n", "Header gives 25 variables; at most 20 are allowed"},
      {"5 2 0\n", "Header gives 0 clusters; from 1 to 20 are allowed"},
      {"5 2 21\n", "Header gives 21 clusters; from 1 to 20 are allowed"},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    dir.write("CLUSDAT", row.header);
    dir.write("SOLCLUS", "old");
    const RunResult result = run_program(dir.path());
    EXPECT_EQ(result.exit_status, 2) << row.header;
    EXPECT_EQ(result.stderr_text, diagnostic(16, "1, file = 'CLUSDAT'", row.message)) << row.header;
    EXPECT_EQ(dir.read("SOLCLUS"), "old") << row.header;
  }
}

TEST(EndToEnd, InputThatIsADirectoryFailsAtTheOpen) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "CLUSDAT");
  const RunResult result = run_program(dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text, diagnostic(9, "1", "'CLUSDAT' is a directory"));
  EXPECT_FALSE(dir.exists("SOLCLUS"));
}

TEST(EndToEnd, ReportThatIsADirectoryFailsAtItsOpen) {
  ScratchDir dir;
  dir.write("CLUSDAT", kTwoAlikeOneApart);
  std::filesystem::create_directory(dir / "SOLCLUS");
  const RunResult result = run_program(dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text, diagnostic(10, "3", "'SOLCLUS' is a directory"));
}

TEST(EndToEnd, ReadOnlyReportFailsAtTheFirstWriteAndKeepsItsContent) {
  ScratchDir dir;
  dir.write("CLUSDAT", kTwoAlikeOneApart);
  dir.write("SOLCLUS", "old report\r\n");
  ASSERT_EQ(chmod((dir / "SOLCLUS").c_str(), 0444), 0);
  // Root writes through any permission; the program runs as an unprivileged
  // user so that the read-only file is read-only to it.
  const RunResult result = run_program(dir.path(), running_as_root() ? "nobody" : "");
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text,
            diagnostic(142, "3, file = 'SOLCLUS'", "Cannot write to file opened for READ"));
  EXPECT_EQ(dir.read("SOLCLUS"), "old report\r\n");
}

TEST(EndToEnd, ReadOnlyReportWithNoVariableFailsAtTheTimeLine) {
  ScratchDir dir;
  dir.write("CLUSDAT", "3 0 2\n\n");
  dir.write("SOLCLUS", "");
  ASSERT_EQ(chmod((dir / "SOLCLUS").c_str(), 0444), 0);
  const RunResult result = run_program(dir.path(), running_as_root() ? "nobody" : "");
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text,
            diagnostic(165, "3, file = 'SOLCLUS'", "Cannot write to file opened for READ"));
}

TEST(EndToEnd, UnreadableInputIsRefusedAtTheOpen) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run the program as user nobody";
  ScratchDir dir;
  dir.write("CLUSDAT", kTwoAlikeOneApart);
  ASSERT_EQ(chmod((dir / "CLUSDAT").c_str(), 0000), 0);
  const RunResult result = run_program(dir.path(), "nobody");
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text, diagnostic(9, "1", "Permission denied trying to open file 'CLUSDAT'"));
}

TEST(EndToEnd, WriteOnlyInputCannotBeRead) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to run the program as user nobody";
  ScratchDir dir;
  dir.write("CLUSDAT", kTwoAlikeOneApart);
  ASSERT_EQ(chmod((dir / "CLUSDAT").c_str(), 0222), 0);
  const RunResult result = run_program(dir.path(), "nobody");
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text,
            diagnostic(16, "1, file = 'CLUSDAT'", "Cannot read from file opened for WRITE"));
}

// A device takes the first line at once, so a full one is found out there.
TEST(EndToEnd, ReportOnAFullDeviceGivesThePlatformText) {
  ScratchDir dir;
  dir.write("CLUSDAT", kTwoAlikeOneApart);
  std::filesystem::create_symlink("/dev/full", dir / "SOLCLUS");
  const RunResult result = run_program(dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text, diagnostic(142, "3, file = 'SOLCLUS'", "No space left on device"));
}

// A report that cannot reach the disk is not a finished run: when the held
// lines fail to be written out at the end, the run says so after the time
// line. A file size limit of 100 bytes stops the report's 135 bytes but
// leaves room for the 94 bytes of the diagnostic, which the limit also caps.
TEST(EndToEnd, ReportThatCannotBeWrittenOutAtTheEndIsAFailure) {
  ScratchDir dir;
  dir.write("CLUSDAT", kTwoAlikeOneApart);
  const RunResult result = run_program(dir.path(), "", /*file_size_limit=*/100);
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.stderr_text, diagnostic(165, "3, file = 'SOLCLUS'", "File too large"));
}

}  // namespace
}  // namespace varscreen::testing
