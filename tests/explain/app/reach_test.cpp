// What a run tells reaches every place the user looks, and the options a
// user guesses are there: notices in standard error, the JSON and the page;
// the JSON's large keys left out on request; CLUSDAT from standard input or
// gzip; an unknown option answered with the nearest known one; the summary
// readable at any variable number.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "explain/explain_program.hpp"
#include "explain/generated_data.hpp"
#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

using testing::explain;
using testing::ScratchDir;

// A table as pandas writes a frame with a named index, one row holding a
// missing value: two notices, and a row left out.
std::string pandas_with_index() {
  std::string text = "id,a,b,c\n";
  for (int i = 0; i < 40; ++i) {
    const int group = i % 2;
    text += std::to_string(i) + "," + std::to_string(group * 5 + (i * 7) % 3) + "." + std::to_string(i % 10) +
            "," + (i == 7 ? std::string() : std::to_string(group * 9 + (i * 5) % 4)) + "," +
            std::to_string((i * 13) % 11) + "\n";
  }
  return text;
}

TEST(ExplainReach, NoticesReachStandardErrorTheJsonAndThePage) {
  const ScratchDir dir;
  dir.write("frame.csv", pandas_with_index());
  const testing::RunResult run =
      explain(dir, {"-k", "2", "--drop-incomplete", "--json=out.json", "--html=out.html", "frame.csv"});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const auto json = nlohmann::json::parse(dir.read("out.json"));
  const std::vector<std::string> notices = json.at("notices");
  ASSERT_EQ(notices.size(), 2U);
  EXPECT_NE(notices[0].find("column 1 (id) holds the row numbers 0 to 39"), std::string::npos) << notices[0];
  EXPECT_EQ(notices[1], "left out 1 row with missing values (1 cell, line 9); 39 rows remain");
  const std::string page = dir.read("out.html");
  for (const std::string& notice : notices) {
    EXPECT_NE(run.stderr_text.find("varscreen-explain: frame.csv: " + notice + "\n"), std::string::npos);
    // The page escapes the apostrophes of "rows' names".
    std::string escaped;
    for (const char c : notice) escaped += c == '\'' ? std::string("&#39;") : std::string(1, c);
    EXPECT_NE(page.find("<li>" + escaped + "</li>"), std::string::npos) << escaped;
  }
  EXPECT_EQ(json.at("names"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(json.at("object_names").size(), 39U);
  EXPECT_EQ(json.at("outputs").at("page"), "out.html");
}

TEST(ExplainReach, TheJsonsLargeKeysCanBeLeftOut) {
  const ScratchDir dir;
  dir.write("CLUSDAT",
            testing::clusdat_text(testing::generate_data(5, 60, 6, 3, testing::ValueKind::Continuous)));
  const testing::RunResult whole = explain(dir, {"--json"});
  ASSERT_EQ(whole.exit_status, 0) << whole.stderr_text;
  auto all = nlohmann::json::parse(whole.stdout_text);
  for (const char* key : {"working_objects", "names", "labels", "agreement"}) EXPECT_TRUE(all.contains(key));

  const testing::RunResult part =
      explain(dir, {"--json", "--json-omit=labels,agreement", "--json-omit", "names"});
  ASSERT_EQ(part.exit_status, 0) << part.stderr_text;
  auto some = nlohmann::json::parse(part.stdout_text);
  for (const char* key : {"labels", "agreement", "names"}) {
    EXPECT_FALSE(some.contains(key)) << key;
    all.erase(std::string(key));
  }
  // Everything else as in the whole line.
  EXPECT_EQ(some, all);

  const testing::RunResult unknown = explain(dir, {"--json", "--json-omit=ranking"});
  EXPECT_EQ(unknown.exit_status, 2);
  EXPECT_EQ(
      unknown.stderr_text.rfind("varscreen-explain: --json-omit ranking: the keys that can be left out are "
                                "working_objects, names, labels, agreement, object_names\n",
                                0),
      0U)
      << unknown.stderr_text;
}

TEST(ExplainReach, ClusdatFromStandardInputAndGzipGivesTheSameResults) {
  const ScratchDir dir;
  const std::string clusdat =
      testing::clusdat_text(testing::generate_data(9, 80, 5, 3, testing::ValueKind::Continuous));
  dir.write("CLUSDAT", clusdat);
  gzFile gz = gzopen((dir / "CLUSDAT.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, clusdat.data(), static_cast<unsigned>(clusdat.size())),
            static_cast<int>(clusdat.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
  const testing::RunResult plain = explain(dir, {"--json", "CLUSDAT"});
  ASSERT_EQ(plain.exit_status, 0) << plain.stderr_text;
  auto expected = nlohmann::json::parse(plain.stdout_text);
  const testing::RunResult zipped = explain(dir, {"--json", "--clusdat", "CLUSDAT.gz"});
  ASSERT_EQ(zipped.exit_status, 0) << zipped.stderr_text;
  const testing::RunResult piped =
      testing::run_command(dir.path(), "/bin/sh",
                           {"-c", std::string(VARSCREEN_EXPLAIN_PROGRAM) + " --json --clusdat - < CLUSDAT"});
  ASSERT_EQ(piped.exit_status, 0) << piped.stderr_text;
  for (const auto& [file, text] :
       {std::pair{"CLUSDAT.gz", zipped.stdout_text}, std::pair{"-", piped.stdout_text}}) {
    auto got = nlohmann::json::parse(text);
    EXPECT_EQ(got.at("file"), file);
    got["file"] = "CLUSDAT";
    EXPECT_EQ(got, expected) << file;
  }
}

TEST(ExplainReach, UnknownOptionsAreAnsweredWithTheNearestKnownOne) {
  const ScratchDir dir;
  dir.write("data.csv", "a|b\n1|2\n3|4\n5|7\n2|2\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // standard error's first line
  };
  const std::vector<Case> cases = {
      {{"--na-value", "-99"}, "varscreen-explain: --na-value: unknown option; did you mean --na-values?"},
      {{"--encodng=utf-16"}, "varscreen-explain: --encodng: unknown option; did you mean --encoding?"},
      {{"--delimiter", "|"}, "varscreen-explain: --delimiter: unknown option; did you mean --sep?"},
      {{"--n-clusters", "2"}, "varscreen-explain: --n-clusters: unknown option; did you mean --clusters?"},
      {{"--thousand", ","}, "varscreen-explain: --thousand: unknown option; did you mean --thousands?"},
      {{"--frobnicate"}, "varscreen-explain: --frobnicate: unknown option"},
      {{"--encoding", "ebcdic"},
       "varscreen-explain: --encoding ebcdic: the encoding is one of utf-8, utf-16, utf-16le, utf-16be or "
       "latin1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-k", "2", "data.csv"});
    const testing::RunResult run = explain(dir, arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.stderr_text.substr(0, run.stderr_text.find('\n')), c.message);
  }
  // The options guessed right: -k and --sep with any one character.
  const testing::RunResult right = explain(dir, {"-k", "2", "--sep", "|", "--json", "data.csv"});
  ASSERT_EQ(right.exit_status, 0) << right.stderr_text;
  EXPECT_EQ(nlohmann::json::parse(right.stdout_text).at("names"), (std::vector<std::string>{"a", "b"}));
}

// Of 110 variables, the last five share a structure: the strongest pairs
// join variables numbered above 100, shown in full.
TEST(ExplainReach, TheSummaryShowsVariableNumbersOfAnyWidth) {
  const ScratchDir dir;
  std::string text;
  std::uint64_t state = 12345;
  for (int i = 0; i < 30; ++i) {
    for (int j = 0; j < 110; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const int noise = static_cast<int>((state >> 33) % 100);
      const int value = j >= 105 ? (i % 2) * 1000 + noise : noise;
      text += std::to_string(value) + (j + 1 < 110 ? "," : "\n");
    }
  }
  dir.write("wide.csv", text);
  const testing::RunResult run = explain(dir, {"-k", "2", "--no-header", "wide.csv"});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  EXPECT_EQ(run.stdout_text.find('*' + std::string("*")), std::string::npos) << run.stdout_text;
  EXPECT_NE(run.stdout_text.find("  106 & 107  "), std::string::npos) << run.stdout_text;
}

}  // namespace
}  // namespace varscreen
