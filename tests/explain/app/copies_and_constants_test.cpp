// varscreen-explain on tables that hold copies, constant variables and
// values of a very small or very large scale, as a user runs it: what is
// left out by default, what the options keep, what the JSON, the summary
// and the warnings say, and that a CLUSDAT input keeps the method.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "explain/explain_program.hpp"
#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

using testing::explain;
using testing::ScratchDir;

// The to_chars form without a precision gives the shortest digits that read back as the same
// double, so a value survives the trip through a table bit for bit. A double needs at most 24
// characters this way, so 32 leave room.
std::string shortest(double value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// A table of n rows: a header of `names`, then column k from make(i, k).
std::string csv(const std::vector<std::string>& names, std::size_t n,
                const std::function<double(std::size_t, std::size_t)>& make) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) text.append(k > 0 ? "," : "").append(names[k]);
  text += "\n";
  for (std::size_t i = 0; i < n; ++i) {
    // Cells are made row by row and left to right, so a `make` that kept state would see that
    // order.
    for (std::size_t k = 0; k < names.size(); ++k) text.append(k > 0 ? "," : "").append(shortest(make(i, k)));
    text += "\n";
  }
  return text;
}

// 60 rows: a and b share 3 groups, noise_cm is noise; `extra` makes the
// columns after them from those three and the row.
std::string with_extra(const std::vector<std::string>& extra_names,
                       const std::function<double(const std::vector<double>&, std::size_t)>& extra) {
  // The fixed seed gives every call the same a, b and noise_cm, so tables differ only in their
  // extra columns.
  std::mt19937_64 engine(17);
  std::normal_distribution<double> noise(0.0, 1.0);
  // The base is drawn in full before any extra column is made; extra columns therefore cannot
  // shift the random sequence.
  std::vector<std::vector<double>> base(60);
  for (std::size_t i = 0; i < 60; ++i) {
    // Rows cycle through the groups, 20 rows each, centred on 0, 5 and 10 with a spread of 1. That
    // is why the runs ask for 3 clusters.
    const double group = static_cast<double>(i % 3);
    const double a = 5.0 * group + noise(engine);
    const double b = 5.0 * group + noise(engine);
    base[i] = {a, b, 10.0 * noise(engine)};
  }
  std::vector<std::string> names = {"a", "b", "noise_cm"};
  names.insert(names.end(), extra_names.begin(), extra_names.end());
  // `extra` counts its own columns from 0: the table's column index 4 reaches it as 1, while the
  // program reports that column as variable 5.
  return csv(names, 60,
             [&](std::size_t i, std::size_t k) { return k < 3 ? base[i][k] : extra(base[i], k - 3); });
}

// Sorting drops the rank order, so a case states which variables were screened and not how they
// ranked. Expected lists must therefore be in alphabetical order.
std::vector<std::string> ranked_names(const nlohmann::json& json) {
  std::vector<std::string> names;
  for (const auto& entry : json.at("ranking")) names.push_back(entry.at("name").get<std::string>());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CopiesAndConstants, ATableLeavesOutCopiesAndConstantsAndTheOptionsKeepThem) {
  const ScratchDir dir;
  // Noise stored in cm, inches to 2 decimals and whole mm.
  dir.write("units.csv",
            with_extra({"noise_in", "noise_mm"}, [](const std::vector<double>& row, std::size_t k) {
              // Rounding makes these inexact copies: 12.34 cm becomes 4.86 in and 123 mm, which
              // are no longer exact multiples of each other. Hence a tolerance of 0 finds no
              // copies here, while the default finds both.
              return k == 0 ? std::round(row[2] / 2.54 * 100.0) / 100.0 : std::round(row[2] * 10.0);
            }));
  // A copy of a a million times larger.
  dir.write("million.csv", with_extra({"a_times_1e6"}, [](const std::vector<double>& row, std::size_t) {
              return row[0] * 1e6;
            }));
  // Two constant columns.
  dir.write("constant.csv", with_extra({"c1", "c2"}, [](const std::vector<double>&, std::size_t k) {
              return k == 0 ? 4.0 : -1.5;
            }));
  struct Case {
    const char* file;
    std::vector<std::string> options;
    // The JSON library turns a list of string-led pairs into an object and a list of those into an
    // array. An expected empty list is spelled json::array(), because plain {} would be null and
    // compare unequal.
    nlohmann::json copies;
    nlohmann::json constant;
    std::vector<std::string> ranked;
    // An empty string is found in any text, so such a case claims nothing about standard error.
    const char* warning;  // a part of standard error
  };
  const std::vector<std::string> three = {"a", "b", "noise_cm"};
  const Case cases[] = {
      {"units.csv",
       {},
       {{{"variable", 4}, {"name", "noise_in"}, {"copy_of", 3}, {"copy_of_name", "noise_cm"}},
        {{"variable", 5}, {"name", "noise_mm"}, {"copy_of", 3}, {"copy_of_name", "noise_cm"}}},
       nlohmann::json::array(),
       three,
       "copies left out (the same values up to units and rounding"},
      {"units.csv",
       {"--keep-copies"},
       nlohmann::json::array(),
       nlohmann::json::array(),
       {"a", "b", "noise_cm", "noise_in", "noise_mm"},
       ""},
      {"units.csv",
       {"--copy-tolerance", "0"},
       nlohmann::json::array(),
       nlohmann::json::array(),
       {"a", "b", "noise_cm", "noise_in", "noise_mm"},
       ""},
      {"million.csv",
       {},
       {{{"variable", 4}, {"name", "a_times_1e6"}, {"copy_of", 1}, {"copy_of_name", "a"}}},
       nlohmann::json::array(),
       three,
       "4 (a_times_1e6) copy of 1 (a)"},
      {"constant.csv",
       {},
       nlohmann::json::array(),
       {{{"variable", 4}, {"name", "c1"}, {"left_out", true}},
        {{"variable", 5}, {"name", "c2"}, {"left_out", true}}},
       three,
       "constant on the working objects and left out: variables 4 (c1) and 5 (c2)"},
      {"constant.csv",
       {"--keep-constant"},
       nlohmann::json::array(),
       {{{"variable", 4}, {"name", "c1"}, {"left_out", false}},
        {{"variable", 5}, {"name", "c2"}, {"left_out", false}}},
       {"a", "b", "c1", "c2", "noise_cm"},
       "0/0 (NaN)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--json", "--clusters", "3"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(c.file);
    SCOPED_TRACE(std::string(c.file) + " " + (c.options.empty() ? "" : c.options.front()));
    const testing::RunResult run = explain(dir, arguments);
    // Stops the test here on failure, since parsing the output of a failed run could throw and
    // hide its error text.
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    const auto json = nlohmann::json::parse(run.stdout_text);
    EXPECT_EQ(json.at("copies"), c.copies);
    EXPECT_EQ(json.at("constant_variables"), c.constant);
    EXPECT_EQ(ranked_names(json), c.ranked);
    // The count covers the screened variables, not the input's columns: units.csv has five columns
    // but reports 3 by default. The numbers in `copies` still refer to the input's columns.
    EXPECT_EQ(json.at("variables"), c.ranked.size());
    EXPECT_NE(run.stderr_text.find(c.warning), std::string::npos) << run.stderr_text;
  }
}

TEST(CopiesAndConstants, TwoConstantColumnsKeptSayWhyTheirTotalsAreNaN) {
  const ScratchDir dir;
  dir.write("constant.csv", with_extra({"c1", "c2"}, [](const std::vector<double>&, std::size_t k) {
              return k == 0 ? 4.0 : -1.5;
            }));
  const testing::RunResult json_run =
      explain(dir, {"--json", "--clusters", "3", "--keep-constant", "constant.csv"});
  ASSERT_EQ(json_run.exit_status, 0) << json_run.stderr_text;
  const auto json = nlohmann::json::parse(json_run.stdout_text);
  // The entries are indexed below, so their number has to be certain first.
  ASSERT_EQ(json.at("nan_totals").size(), 2U);
  // Each constant column blames the other one: entry 0 is variable 4 and names 5 (c2), entry 1 is
  // variable 5 and names 4 (c1).
  for (const auto& [entry, other] : {std::pair{0, "5 (c2)"}, std::pair{1, "4 (c1)"}}) {
    const auto& nan = json.at("nan_totals")[entry];
    EXPECT_EQ(nan.at("variable"), 4 + entry);
    EXPECT_NE(nan.at("why").get<std::string>().find(std::string("its agreement with ") + other + " is 0/0"),
              std::string::npos)
        << nan.dump();
  }
  // The ranking is in rank order, so the two columns are looked up by variable number. JSON has no
  // NaN; null stands for it.
  for (const auto& entry : json.at("ranking")) {
    if (entry.at("variable") == 4 || entry.at("variable") == 5) {
      EXPECT_TRUE(entry.at("topri").is_null());
    }
  }
  // The summary says it beside each of them.
  const testing::RunResult text = explain(dir, {"--clusters", "3", "--keep-constant", "constant.csv"});
  ASSERT_EQ(text.exit_status, 0) << text.stderr_text;
  EXPECT_NE(text.stdout_text.find("c1  no total: its agreement with 5 (c2) is 0/0"), std::string::npos)
      << text.stdout_text;
  // Left out, nothing is NaN.
  const testing::RunResult left_out = explain(dir, {"--json", "--clusters", "3", "constant.csv"});
  ASSERT_EQ(left_out.exit_status, 0) << left_out.stderr_text;
  EXPECT_EQ(nlohmann::json::parse(left_out.stdout_text).at("nan_totals"), nlohmann::json::array());
}

TEST(CopiesAndConstants, ACLUSDATInputKeepsTheMethod) {
  const ScratchDir dir;
  // One unrounded copy and two equal constants: a table would leave out all three by default, so
  // agreement with the CLUSDAT run needs both keep options.
  const std::string table =
      with_extra({"noise_in", "c1", "c2"},
                 [](const std::vector<double>& row, std::size_t k) { return k == 0 ? row[2] / 2.54 : 3.0; });
  dir.write("table.csv", table);
  // The same values as CLUSDAT: a header line, then the rows.
  std::string clusdat = "60 6 3\n";
  // Skips the names, which CLUSDAT has no place for. The cells keep their digits and only the
  // commas become blanks, so both runs read the same numbers.
  std::size_t at = table.find('\n') + 1;
  while (at < table.size()) {
    const std::size_t end = table.find('\n', at);
    std::string row = table.substr(at, end - at);
    std::replace(row.begin(), row.end(), ',', ' ');
    clusdat += row + "\n";
    // Relies on csv ending every row with a newline; without one, npos + 1 would wrap to 0 and
    // start the walk again.
    at = end + 1;
  }
  dir.write("CLUSDAT", clusdat);
  // No --clusters here: the 3 in the header line sets it, and the table run has to ask for the
  // same number.
  const testing::RunResult from_clusdat = explain(dir, {"--json", "CLUSDAT"});
  const testing::RunResult kept_whole =
      explain(dir, {"--json", "--clusters", "3", "--keep-copies", "--keep-constant", "table.csv"});
  ASSERT_EQ(from_clusdat.exit_status, 0) << from_clusdat.stderr_text;
  ASSERT_EQ(kept_whole.exit_status, 0) << kept_whole.stderr_text;
  const auto method = nlohmann::json::parse(from_clusdat.stdout_text);
  const auto whole = nlohmann::json::parse(kept_whole.stdout_text);
  EXPECT_EQ(method.at("copies"), nlohmann::json::array());
  EXPECT_EQ(method.at("variables"), 6);
  // Comparing the dumped text checks the reals digit for digit and lets null match null where a
  // total or agreement is NaN.
  for (const char* key : {"labels", "agreement", "selected", "largest_gap"})
    EXPECT_EQ(method.at(key).dump(), whole.at(key).dump()) << key;
  ASSERT_EQ(method.at("ranking").size(), 6U);
  for (std::size_t rank = 0; rank < 6; ++rank) {
    // Names are not compared, since only the table has them.
    for (const char* key : {"variable", "topri", "kept"}) {
      EXPECT_EQ(method.at("ranking")[rank].at(key).dump(), whole.at("ranking")[rank].at(key).dump())
          << rank << " " << key;
    }
  }
}

TEST(CopiesAndConstants, ValuesOfAnExtremeScaleAreWarnedAboutAndScaleRemovesIt) {
  const ScratchDir dir;
  struct Case {
    const char* file;
    double factor;
    const char* warning;
  };
  // At 1e154 a difference of 10 becomes 1e155, whose square, 1e310, is past the largest double
  // (about 1.8e308), though the values themselves are finite. At 1e-4 the group centres lie 5e-4
  // apart, a squared distance of only 2.5e-7.
  const Case cases[] = {
      {"small.csv", 1e-4, "the values span so little that the relocation's fixed margin"},
      {"large.csv", 1e154, "the values are so large that squared distances overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // With no extra names the callback is never called; it only fills the parameter. This unscaled
    // table is read back below and overwritten under the same name.
    dir.write(c.file, with_extra({}, [](const std::vector<double>&, std::size_t) { return 0.0; }));
    std::string scaled = "a,b,noise_cm\n";
    std::string text = dir.read(c.file);
    std::size_t at = text.find('\n') + 1;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      const std::string row = text.substr(at, end - at);
      std::size_t from = 0;
      for (int k = 0; k < 3; ++k) {
        // The third cell has no comma after it, so this is npos: substr then stops at the row's
        // end, and `from` wraps to 0 just as the loop finishes.
        const std::size_t comma = row.find(',', from);
        scaled.append(k > 0 ? "," : "")
            .append(shortest(std::stod(row.substr(from, comma - from)) * c.factor));
        from = comma + 1;
      }
      scaled += "\n";
      at = end + 1;
    }
    dir.write(c.file, scaled);
    const testing::RunResult raw = explain(dir, {"--clusters", "3", c.file});
    ASSERT_EQ(raw.exit_status, 0) << raw.stderr_text;
    EXPECT_NE(raw.stderr_text.find(c.warning), std::string::npos) << raw.stderr_text;
    EXPECT_NE(raw.stderr_text.find("--scale standardises the variables"), std::string::npos)
        << raw.stderr_text;
    // The same input that passed with a warning must fail under --strict.
    const testing::RunResult strict = explain(dir, {"--clusters", "3", "--strict", c.file});
    EXPECT_EQ(strict.exit_status, 1) << strict.stderr_text;
    // Standardising divides the common factor out, so the same file must run without the scale
    // warning.
    const testing::RunResult standardised = explain(dir, {"--clusters", "3", "--scale", c.file});
    ASSERT_EQ(standardised.exit_status, 0) << standardised.stderr_text;
    EXPECT_EQ(standardised.stderr_text.find(c.warning), std::string::npos) << standardised.stderr_text;
  }
}

}  // namespace
}  // namespace varscreen
