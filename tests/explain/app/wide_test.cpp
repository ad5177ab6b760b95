// varscreen-explain on a wide table: every variable screened through the
// screening library, the JSON complete, the page small and usable.

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

TEST(ExplainWide, AThousandVariablesGiveACompleteJsonAndASmallPage) {
  const testing::ScratchDir dir;
  constexpr int kRows = 120;
  constexpr int kColumns = 1000;
  // Three planted groups in the first 40 columns, noise in the rest.
  std::string csv;
  for (int j = 1; j <= kColumns; ++j) csv.append(j > 1 ? "," : "").append("v").append(std::to_string(j));
  csv += "\n";
  std::uint64_t state = 12345;
  for (int i = 0; i < kRows; ++i) {
    for (int j = 1; j <= kColumns; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const int noise = static_cast<int>((state >> 33) % 1000);
      const int value = j <= 40 ? (i % 3) * 2000 + noise : noise * 3;
      csv.append(j > 1 ? "," : "").append(std::to_string(value));
    }
    csv += "\n";
  }
  dir.write("wide.csv", csv);
  const testing::RunResult run =
      testing::run_command(dir.path(), VARSCREEN_EXPLAIN_PROGRAM,
                           {"--clusters", "3", "--json=wide.jsonl", "--html=wide.html", "wide.csv"});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;

  const nlohmann::json json = nlohmann::json::parse(dir.read("wide.jsonl"));
  EXPECT_EQ(json.at("variables"), kColumns);
  EXPECT_EQ(json.at("agreement").size(), static_cast<std::size_t>(kColumns));
  EXPECT_EQ(json.at("agreement")[999].size(), static_cast<std::size_t>(kColumns));
  EXPECT_EQ(json.at("ranking").size(), static_cast<std::size_t>(kColumns));
  // The planted variables rank first and are the ones kept.
  ASSERT_EQ(json.at("selected").size(), 40U);
  for (const auto& variable : json.at("selected")) EXPECT_LE(variable.get<int>(), 40);

  const std::string page = dir.read("wide.html");
  EXPECT_LT(page.size(), 3U * 1024 * 1024);
  EXPECT_NE(page.find("data:image/png;base64,"), std::string::npos);  // the heat map as a picture
  EXPECT_NE(page.find("of 1000 variables"), std::string::npos);       // the rest summarised
  EXPECT_EQ(page.find("<rect class=\"cell"), std::string::npos);
}

}  // namespace
}  // namespace varscreen
