// varscreen-explain's selection beyond chance as its user meets it: the
// headline on noise and on structure, --strict, the stability's defaults
// for one and for several inputs, and the same line on any thread count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "explain/explain_program.hpp"
#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

// `rows` rows of `columns` columns; the first `planted` columns share three
// groups far apart, the others are noise (a fixed generator).
std::string table(int rows, int columns, int planted) {
  std::string text;
  // Columns are named from v1 on, which matches the 1-based variable numbers the tests expect in
  // the output.
  for (int j = 0; j < columns; ++j) text += (j > 0 ? ",v" : "v") + std::to_string(j + 1);
  text += "\n";
  std::uint64_t state = 7;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // The product wraps modulo 2^64, which is well defined for unsigned types. Every cell takes
      // one step, planted or not, so two tables with the same rows and columns carry identical
      // noise and differ only by the planted offsets.
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // The top ten bits are taken because the low bits of such a generator repeat with short
      // periods.
      const int noise = static_cast<int>(state >> 54);  // 0..1023
      // The row number modulo 3 picks the group, so planted values lie in 0..1023, 4000..5023 or
      // 8000..9023: neighbouring groups stay at least 2977 apart whatever the noise. With 90 rows
      // each group has 30 members.
      const int value = noise + (j < planted ? 4000 * (i % 3) : 0);
      text += std::to_string(value) + (j + 1 < columns ? "," : "\n");
    }
  }
  return text;
}

// Takes the whole of stdout as one JSON document, so it suits runs with a single input; parse
// throws on anything after the first document.
nlohmann::json json_of(const testing::RunResult& run) {
  return nlohmann::json::parse(run.stdout_text);
}

TEST(ExplainChance, NoiseSelectsNothingAndStructureIsSelected) {
  const testing::ScratchDir dir;
  dir.write("noise.csv", table(90, 5, 0));
  dir.write("planted.csv", table(90, 5, 2));

  const testing::RunResult noise = testing::explain(dir, {"--clusters", "3", "--json", "noise.csv"});
  ASSERT_EQ(noise.exit_status, 0) << noise.stderr_text;
  const nlohmann::json n = json_of(noise);
  EXPECT_EQ(n.at("selected"), nlohmann::json::array());
  EXPECT_EQ(n.at("selected_by"), "chance");
  EXPECT_NE(noise.stderr_text.find("no variable agrees with the others beyond chance"), std::string::npos);
  for (const auto& entry : n.at("ranking")) EXPECT_FALSE(entry.at("selected").get<bool>());
  // Without --strict the empty selection above still exits 0; with it the same input exits 1. This
  // run leaves out --json, so the verdict is looked for in the plain report on stdout.
  const testing::RunResult strict = testing::explain(dir, {"--clusters", "3", "--strict", "noise.csv"});
  EXPECT_EQ(strict.exit_status, 1);
  EXPECT_NE(strict.stdout_text.find("nothing beyond chance"), std::string::npos) << strict.stdout_text;

  const testing::RunResult planted = testing::explain(dir, {"--clusters", "3", "--json", "planted.csv"});
  ASSERT_EQ(planted.exit_status, 0) << planted.stderr_text;
  EXPECT_EQ(planted.stderr_text.find("beyond chance"), std::string::npos) << planted.stderr_text;
  const nlohmann::json p = json_of(planted);
  // Compared as emitted, order included: when structure is found, the chance test takes nothing
  // away from the gap cut.
  EXPECT_EQ(p.at("selected"), p.at("gap_cut"));
  std::vector<int> selected = p.at("selected").get<std::vector<int>>();
  // Sorted because only membership matters here: which of the two planted variables ranks first is
  // left open.
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<int>{1, 2}));
  for (const auto& entry : p.at("ranking")) {
    const bool chosen = entry.at("selected").get<bool>();
    // Checked in both directions: a variable that passes only one of the two conditions must not
    // be marked selected.
    EXPECT_EQ(chosen, entry.at("kept").get<bool>() && entry.at("p_adjusted").get<double>() < 0.05);
    if (chosen) {
      EXPECT_GT(entry.at("selection_frequency").get<double>(), 0.9);
    }
  }
}

TEST(ExplainChance, StabilityOnForOneInputOffForSeveralUnlessAsked) {
  const testing::ScratchDir dir;
  dir.write("a.csv", table(60, 4, 2));
  dir.write("b.csv", table(60, 4, 0));
  struct Case {
    std::vector<std::string> arguments;
    std::vector<int> resamples;  // per input line
  };
  const std::vector<Case> cases = {
      {{"a.csv"}, {100}},
      {{"a.csv", "b.csv"}, {0, 0}},
      {{"--stability", "a.csv", "b.csv"}, {100, 100}},
      {{"--resamples", "7", "a.csv", "b.csv"}, {7, 7}},
      {{"--no-stability", "a.csv"}, {0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--clusters", "3", "--json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments.front());
    const testing::RunResult run = testing::explain(dir, arguments);
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    // Several inputs give one JSON document per line, so stdout is cut at the newlines and each
    // piece parsed alone. The step past each newline relies on the last line ending in one too.
    std::vector<int> resamples;
    std::size_t start = 0;
    while (start < run.stdout_text.size()) {
      const std::size_t end = run.stdout_text.find('\n', start);
      resamples.push_back(nlohmann::json::parse(run.stdout_text.substr(start, end - start))
                              .at("stability_resamples")
                              .get<int>());
      start = end + 1;
    }
    // Comparing whole vectors also checks the number of lines and that there is one for each
    // input.
    EXPECT_EQ(resamples, c.resamples);
  }
  const testing::RunResult off =
      testing::explain(dir, {"--clusters", "3", "--json", "--no-chance-level", "a.csv"});
  ASSERT_EQ(off.exit_status, 0) << off.stderr_text;
  const nlohmann::json json = json_of(off);
  EXPECT_EQ(json.at("chance_level"), false);
  // The input has two planted columns, so the empty selection comes from the switch and not from a
  // lack of structure. The adjusted p-value is then null rather than a number.
  EXPECT_EQ(json.at("selected"), nlohmann::json::array());
  EXPECT_TRUE(json.at("ranking")[0].at("p_adjusted").is_null());
}

// --permutation-budget reaches the library: with 5,000 shuffles asked and
// 3.6e6 label visits allowed (5 variables x 90 objects x 4 others, 2,000
// shuffles each), the two planted variables (z about 31, too near chance
// for Cantelli's bound to beat 1/2,001) draw all 2,000 and no more, their
// p-values stay at the floor 1/2,001, and a warning says how to raise it.
TEST(ExplainChance, APermutationBudgetLimitsTheResolutionAndSaysHow) {
  const testing::ScratchDir dir;
  dir.write("planted.csv", table(90, 5, 2));
  const testing::RunResult limited =
      testing::explain(dir, {"--clusters", "3", "--no-stability", "--permutations", "5000",
                             "--permutation-budget", "3.6e6", "--json", "planted.csv"});
  ASSERT_EQ(limited.exit_status, 0) << limited.stderr_text;
  EXPECT_NE(limited.stderr_text.find("2000 shuffles a variable"), std::string::npos) << limited.stderr_text;
  EXPECT_NE(limited.stderr_text.find("--permutation-budget raises"), std::string::npos)
      << limited.stderr_text;
  const nlohmann::json json = json_of(limited);
  EXPECT_EQ(json.at("permutations"), 2000);
  int at_the_floor = 0;
  for (const auto& entry : json.at("ranking")) {
    const double p_value = entry.at("p_value").get<double>();
    EXPECT_GE(p_value, 1.0 / 2001.0) << entry.dump();
    // The equality is exact, so it also needs the JSON to carry the p-value with enough digits to
    // read back as the same double.
    at_the_floor += p_value == 1.0 / 2001.0 ? 1 : 0;
  }
  // Exactly two: the three noise variables must end above the floor.
  EXPECT_EQ(at_the_floor, 2);

  // Within the default budget all 5,000 are drawn, without a word.
  const testing::RunResult unlimited = testing::explain(
      dir, {"--clusters", "3", "--no-stability", "--permutations", "5000", "--json", "planted.csv"});
  ASSERT_EQ(unlimited.exit_status, 0) << unlimited.stderr_text;
  EXPECT_EQ(unlimited.stderr_text.find("permutation budget"), std::string::npos) << unlimited.stderr_text;
  EXPECT_EQ(json_of(unlimited).at("permutations"), 5000);
}

TEST(ExplainChance, TheSameLineOnAnyThreadCount) {
  const testing::ScratchDir dir;
  dir.write("a.csv", table(80, 6, 3));
  const testing::RunResult one = testing::explain(dir, {"--clusters", "3", "--json", "-j", "1", "a.csv"});
  const testing::RunResult two = testing::explain(dir, {"--clusters", "3", "--json", "-j", "2", "a.csv"});
  const testing::RunResult three = testing::explain(dir, {"--clusters", "3", "--json", "-j", "3", "a.csv"});
  ASSERT_EQ(one.exit_status, 0) << one.stderr_text;
  // Compared byte for byte. With a single input the stability resampling is on by default, so its
  // results are part of what must not depend on the thread count.
  EXPECT_EQ(one.stdout_text, two.stdout_text);
  EXPECT_EQ(one.stdout_text, three.stdout_text);
}

}  // namespace
}  // namespace varscreen
