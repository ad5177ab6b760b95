// Legal but hostile data sets: each run ends with a complete report, every
// variable ranked once, in no more than a moment.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/scratch_dir.hpp"

namespace varscreen::testing {
namespace {

// Checks the report of a normal run with `nvar` variables: the ranks in
// order, each variable once, fixed-width lines and the time line last.
void expect_complete_report(const std::string& report, int nvar) {
  ASSERT_EQ(report.size(), static_cast<std::size_t>(nvar) * 39u + 18u);
  std::set<int> variables;
  for (int q = 1; q <= nvar; ++q) {
    const std::string line = report.substr(static_cast<std::size_t>(q - 1) * 39u, 39);
    EXPECT_EQ(std::stoi(line.substr(0, 5)), q);
    EXPECT_EQ(line.substr(5, 10), " VARIABLE ");
    EXPECT_EQ(line.substr(20, 7), " TOPRI ");
    EXPECT_EQ(line.substr(37), "\r\n");
    variables.insert(std::stoi(line.substr(15, 5)));
  }
  EXPECT_EQ(variables.size(), static_cast<std::size_t>(nvar));
  if (nvar > 0) {
    EXPECT_EQ(*variables.begin(), 1);
    EXPECT_EQ(*variables.rbegin(), nvar);
  }
  EXPECT_EQ(report.substr(report.size() - 18, 8), " TIME = ");
}

std::string matrix_of(int nobj, int nvar, const std::string& value) {
  std::string text;
  for (int i = 0; i < nobj; ++i) {
    for (int j = 0; j < nvar; ++j) text += (j == 0 ? "" : " ") + value;
    text += '\n';
  }
  return text;
}

struct Hostile {
  const char* name;
  int nvar;
  std::string clusdat;
};

class HostileInput : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, EndsWithACompleteReport) {
  const Hostile& c = GetParam();
  ScratchDir dir;
  dir.write("CLUSDAT", c.clusdat);
  const RunResult result = run_program(dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.stderr_text;
  EXPECT_EQ(result.stderr_text, "");
  expect_complete_report(dir.read("SOLCLUS"), c.nvar);
}

// Small whole numbers in a fixed scatter, written in exponent form.
std::string spread_values(int nobj, int nvar) {
  std::string text;
  for (int i = 0; i < nobj; ++i) {
    for (int j = 0; j < nvar; ++j) text += std::to_string((i * 7 + j * 3) % 23) + "e0 ";
    text += '\n';
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HostileInput,
    ::testing::Values(
        // One repeat form fills the whole matrix; the copies beyond it are
        // dropped.
        Hostile{"RepeatCountOfTwoHundredMillion", 20, "10000 20 20\n200000000*1.5\n"},
        Hostile{"MillionEmptyLinesBeforeTheHeader", 2, std::string(1000000, '\n') + "3 2 2\n1 2\n3 4\n5 6\n"},
        Hostile{"IdenticalValues10000x20", 20, "10000 20 20\n" + matrix_of(10000, 20, "4.25")},
        Hostile{"EveryObjectIdentical500x20", 20, "500 20 20\n" + matrix_of(500, 20, "-3")},
        Hostile{"NearTheLargestDouble", 3,
                "6 3 3\n1.7976931348623157e308 -1.7e308 1e308\n-1.7976931348623157e308 1.7e308 -1e308\n"
                "1.7976931348623157e308 0 1e307\n1e308 -1e308 1.7e308\n0 1.79e308 -1.79e308\n"
                "-1e300 1e300 1.5e308\n"},
        Hostile{"LargeMagnitudes", 4,
                "8 4 3\n1e7 -3e7 1e150 2\n5e6 9e7 -1e150 3\n-4e7 1e7 3e149 1e160\n2e7 -2e7 7e150 4\n"
                "3e7 8e7 -6e150 1\n-1e7 4e7 2e150 5\n6e7 -5e7 -3e150 6\n9e6 1e6 5e150 7\n"},
        Hostile{"NaNAndInfinityEverywhere", 5,
                "40 5 4\n" + matrix_of(10, 5, "nan") + matrix_of(10, 5, "inf") + matrix_of(10, 5, "-inf") +
                    matrix_of(10, 5, "NaN(1)")},
        Hostile{"NaNAndInfinityAmongValues", 4,
                "30 4 5\n" + spread_values(10, 4) + matrix_of(5, 4, "inf") + spread_values(5, 4) +
                    "nan 1 2 3\n-inf 4 5 6\n7 nan 8 9\n1 2 -inf 4\n5 6 7 nan\n" + spread_values(5, 4)},
        Hostile{"TwentyClustersOfTwoObjects", 2, "2 2 20\n1 2\n3 4\n"},
        Hostile{"SubsampleOfIdenticalObjects", 3, "10000 3 5\n30000*7\n"}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varscreen::testing
