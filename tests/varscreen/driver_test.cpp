// Runs of the driver in one process, one after the other on the same
// tables: a run must not see what an earlier run left in them.

#include "varscreen/driver.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"

namespace varscreen::testing {
namespace {

// The report without its time line (the last 18 bytes), which varies.
std::string ranking_part(const std::string& report) {
  return report.substr(0, report.size() >= 18 ? report.size() - 18 : 0);
}

// A data set of nobj objects and nvar variables whose every value is far
// from zero, so that stale entries would change the ranking of a later run.
std::string dense_data(int nobj, int nvar, int ncl) {
  std::string text = std::to_string(nobj) + " " + std::to_string(nvar) + " " + std::to_string(ncl) + "\n";
  for (int i = 1; i <= nobj; ++i) {
    for (int j = 1; j <= nvar; ++j) text += std::to_string((i * 37 + j * 11) % 23 + 5) + " ";
    text += "\n";
  }
  return text;
}

struct SequenceCase {
  const char* name;
  std::vector<std::string> earlier;  // data sets run first, in this order
  std::string last;                  // the data set whose report is checked
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

class RunsInOneProcess : public ::testing::TestWithParam<SequenceCase> {};

// The last run's ranking in one process after the earlier runs equals its
// ranking in a fresh process of the installed program.
TEST_P(RunsInOneProcess, MatchAFreshProcess) {
  const SequenceCase& c = GetParam();
  ScratchDir fresh;
  fresh.write("CLUSDAT", c.last);
  const RunResult alone = run_program(fresh.path());
  ASSERT_EQ(alone.exit_status, 0) << alone.stderr_text;
  const std::string expected = ranking_part(fresh.read("SOLCLUS"));
  ASSERT_FALSE(expected.empty());

  ScratchDir dir;
  const ChildResult child = in_child(false, [&]() -> std::string {
    if (chdir(dir.path().c_str()) != 0) return "cannot enter the scratch directory";
    const auto tables = std::make_unique<RunTables>();
    // Some earlier runs fail on purpose; only what they leave matters.
    for (const std::string& data : c.earlier) {
      dir.write("CLUSDAT", data);
      (void)run(*tables);
    }
    dir.write("CLUSDAT", c.last);
    if (run(*tables) != 0) return "the last run failed";
    return ranking_part(dir.read("SOLCLUS"));
  });
  ASSERT_TRUE(child.exited_normally);
  EXPECT_EQ(child.text, expected);
}

// A read ended by a slash leaves the rest of the matrix at zero; so does a
// data set smaller than the one before it. A refused header or a failed
// read in between must not leave values behind either.
INSTANTIATE_TEST_SUITE_P(
    Driver, RunsInOneProcess,
    ::testing::Values(
        SequenceCase{"SlashAfterALargerRun", {dense_data(40, 6, 4)}, "6 4 2\n9 1 4 7\n2 8 3 /\n"},
        SequenceCase{
            "SmallerAfterLarger", {dense_data(600, 20, 20), dense_data(40, 6, 4)}, dense_data(5, 3, 2)},
        SequenceCase{
            "SlashAfterAFailedRead", {dense_data(40, 6, 4), "8 4 2\n1 2 3 4 5 6 7"}, "5 3 2\n4 4 9 /\n"},
        SequenceCase{"SlashAfterARefusedHeader",
                     {dense_data(30, 5, 3), "1 5 3\n1 2 3 4 5\n"},
                     "5 5 2\n1 2 3 4 5 6 7 8 /\n"}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varscreen::testing
