// The shipped examples: the program finds the planted structure, and the
// reports match the expected ones kept beside the data.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/scratch_dir.hpp"

namespace varscreen::testing {
namespace {

std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::filesystem::path(VARSCREEN_SOURCE_DIR) / relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the program on an example and returns its report.
std::string run_example(const std::string& name) {
  ScratchDir dir;
  dir.write("CLUSDAT", read_source_file("examples/" + name + "/CLUSDAT"));
  const RunResult result = run_program(dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.stderr_text;
  return dir.read("SOLCLUS");
}

// The variable numbers at ranks 1..count.
std::set<int> leading_variables(const std::string& report, int count) {
  std::set<int> variables;
  for (int rank = 0; rank < count; ++rank) variables.insert(std::stoi(report.substr(rank * 39 + 15, 5)));
  return variables;
}

// Everything but the time line, which is the last 18 bytes.
std::string without_time(const std::string& report) {
  return report.size() >= 18 ? report.substr(0, report.size() - 18) : report;
}

TEST(Examples, DemoRanksTheFourStructuredVariablesFirst) {
  const std::string report = run_example("demo");
  ASSERT_EQ(report.size(), 8u * 39u + 18u);
  EXPECT_EQ(leading_variables(report, 4), (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(without_time(report), without_time(read_source_file("examples/demo/SOLCLUS.expected")));
}

TEST(Examples, LargeFileRanksTheThreeStructuredVariablesFirst) {
  const std::string report = run_example("large");
  ASSERT_EQ(report.size(), 6u * 39u + 18u);
  EXPECT_EQ(leading_variables(report, 3), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(without_time(report), without_time(read_source_file("examples/large/SOLCLUS.expected")));
}

}  // namespace
}  // namespace varscreen::testing
