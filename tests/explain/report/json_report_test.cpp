#include "explain/report/json_report.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "explain/explain_fixture.hpp"

namespace varscreen::explain {
namespace {

std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// Doubles whose shortest decimal form is easy to get wrong: the ends of the
// range, subnormals, halfway-looking cases, and the neighbours of each.
std::vector<double> tricky_doubles() {
  using limits = std::numeric_limits<double>;
  std::vector<double> base = {0.1,
                              0.2,
                              0.3,
                              1.0 / 3,
                              2.0 / 3,
                              1e23,
                              5e-324,
                              1e-323,
                              limits::min(),
                              limits::max(),
                              limits::epsilon(),
                              -0.0,
                              0.0,
                              1.0,
                              9007199254740993.0,
                              123456789012345680.0,
                              2.2250738585072011e-308,
                              4.9406564584124654e-324,
                              0.7853981633974483,
                              -2.897954,
                              1e15,
                              1e16,
                              1e21,
                              1e22,
                              5e-5};
  std::vector<double> all;
  for (const double value : base) {
    // JSON has no infinity (the largest double's neighbour above is one).
    for (const double near : {value, std::nextafter(value, INFINITY), std::nextafter(value, -INFINITY)}) {
      if (std::isfinite(near)) all.push_back(near);
    }
  }
  // And bit patterns from a fixed generator, finite ones only.
  std::uint64_t state = 12345;
  while (all.size() < 380) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double value = std::bit_cast<double>(state);
    if (std::isfinite(value)) all.push_back(value);
  }
  return all;
}

TEST(JsonReport, RealsReadBackAsTheSameDoubles) {
  // Every off-diagonal agreement and every total of a 20-variable result.
  std::vector<std::string> names;
  for (int v = 1; v <= 20; ++v) names.push_back(std::to_string(v));
  Explanation e = testing::hand_made(names, 4, 2);
  const std::vector<double> values = tricky_doubles();
  std::size_t next = 0;
  for (std::size_t q = 0; q < 20; ++q) {
    e.result.ranking[q].total = values[next % values.size()];
    for (std::size_t r = 0; r < 20; ++r) {
      if (q != r) e.result.agreement[q * 20 + r] = values[next++ % values.size()];
    }
  }
  const std::string line = json_line(e);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(line);
  for (std::size_t q = 0; q < 20; ++q) {
    EXPECT_EQ(bits(json["ranking"][q]["topri"].get<double>()), bits(e.result.ranking[q].total));
    for (std::size_t r = 0; r < 20; ++r) {
      const auto& written = json["agreement"][q][r];
      if (q == r) {
        EXPECT_TRUE(written.is_null());
      } else {
        ASSERT_TRUE(written.is_number_float()) << written.dump();
        EXPECT_EQ(bits(written.get<double>()), bits(e.result.agreement[q * 20 + r]))
            << written.dump() << " for " << q << ", " << r;
      }
    }
  }
}

TEST(JsonReport, KeysInOrderNaNAsNullAndNamesOfAnyBytes) {
  Explanation e = testing::hand_made({"ok", "bad \xff\xfe", "quote \" and \\ and \n"}, 5, 2);
  testing::set_agreement(e, 0, 1, std::numeric_limits<double>::quiet_NaN());
  testing::set_agreement(e, 0, 2, -std::numeric_limits<double>::quiet_NaN());
  e.result.ranking[0] = {1, std::numeric_limits<double>::quiet_NaN()};
  e.result.ranking[1] = {0, 0.0};
  testing::keep_first(e, 2);
  e.warnings = {"a warning"};
  e.notices = {"a notice"};
  const std::string line = json_line(e);
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"file",
                                            "objects",
                                            "variables",
                                            "clusters",
                                            "working_objects",
                                            "subsampled",
                                            "names",
                                            "labels",
                                            "agreement",
                                            "ranking",
                                            "selected",
                                            "gap_cut",
                                            "largest_gap",
                                            "chance_level",
                                            "selected_by",
                                            "level",
                                            "permutations",
                                            "stability_resamples",
                                            "stability_objects",
                                            "copies",
                                            "constant_variables",
                                            "nan_totals",
                                            "warnings",
                                            "notices"}));
  EXPECT_EQ(json["warnings"], nlohmann::ordered_json({"a warning"}));
  EXPECT_EQ(json["notices"], nlohmann::ordered_json({"a notice"}));
  EXPECT_TRUE(json["agreement"][0][1].is_null());
  EXPECT_TRUE(json["agreement"][0][2].is_null());
  EXPECT_TRUE(json["ranking"][0]["topri"].is_null());
  EXPECT_EQ(json["names"][1], "bad \xEF\xBF\xBD\xEF\xBF\xBD");  // U+FFFD for each stray byte
  EXPECT_EQ(json["names"][2], "quote \" and \\ and \n");
  EXPECT_EQ(json["ranking"][0]["name"], "bad \xEF\xBF\xBD\xEF\xBF\xBD");
  // The largest gap's cut moved to gap_cut; without the chance level
  // nothing is selected, and its entries are null.
  EXPECT_EQ(json["gap_cut"], nlohmann::ordered_json({2, 1}));
  EXPECT_EQ(json["selected"], nlohmann::ordered_json::array());
  EXPECT_EQ(json["chance_level"], false);
  for (const char* key :
       {"z", "p_value", "p_adjusted", "selection_frequency", "median_rank", "rank_interval"})
    EXPECT_TRUE(json["ranking"][0][key].is_null()) << key;
  EXPECT_EQ(json["ranking"][0]["kept"], true);
  EXPECT_EQ(json["ranking"][0]["selected"], false);
  EXPECT_EQ(json["labels"].size(), 3U);
  EXPECT_EQ(json["labels"][0].size(), 5U);
  EXPECT_EQ(json["working_objects"], nlohmann::ordered_json({1, 2, 3, 4, 5}));
  EXPECT_EQ(json["subsampled"], false);
}

TEST(JsonReport, ChanceLevelAndStabilityOfEachEntry) {
  Explanation e = testing::hand_made({"a", "b", "c"}, 6, 2);
  e.result.ranking = {{2, 1.5}, {0, 1.0}, {1, 0.0}};
  testing::keep_first(e, 2);
  e.result.z = {4.0, 0.5, 9.0};
  e.result.chance_mean = {0.0, 0.0, 0.0};
  e.result.chance_sd = {0.25, 0.1, 1.0 / 6};
  e.result.p_values = {0.002, 0.4, 0.001};
  e.result.p_adjusted = {0.07, 1.0, 0.0055};
  e.result.selected = {2};  // variable 0 is above the gap but not beyond chance
  e.result.level = 0.05;
  e.result.permutations = 999;
  e.result.stability = {10, 3, {0.3, 0.0, 1.0}, {2.0, 3.0, 1.0}, {1, 2, 1}, {3, 3, 1}};
  const nlohmann::json json = nlohmann::json::parse(json_line(e));
  EXPECT_EQ(json["selected"], nlohmann::json({3}));
  EXPECT_EQ(json["gap_cut"], nlohmann::json({3, 1}));
  EXPECT_EQ(json["level"], 0.05);
  EXPECT_EQ(json["permutations"], 999);
  EXPECT_EQ(json["stability_resamples"], 10);
  EXPECT_EQ(json["stability_objects"], 3);
  // Entries in rank order: variable 3, 1, 2 (input numbers).
  const auto& first = json["ranking"][0];
  EXPECT_EQ(first["variable"], 3);
  EXPECT_EQ(first["selected"], true);
  EXPECT_EQ(first["z"], 9.0);
  EXPECT_EQ(first["p_value"], 0.001);
  EXPECT_EQ(first["p_adjusted"], 0.0055);
  EXPECT_EQ(first["selection_frequency"], 1.0);
  EXPECT_EQ(first["rank_interval"], nlohmann::json({1, 1}));
  const auto& second = json["ranking"][1];
  EXPECT_EQ(second["variable"], 1);
  EXPECT_EQ(second["kept"], true);
  EXPECT_EQ(second["selected"], false);
  EXPECT_EQ(second["p_adjusted"], 0.07);
  EXPECT_EQ(second["median_rank"], 2.0);
  EXPECT_EQ(second["rank_interval"], nlohmann::json({1, 3}));
}

// Long lists of integers of every width, past the blocks they are written
// in and the pieces the output is handed on in: each read back as it was,
// and the pieces joined are the line.
TEST(JsonReport, LongIntegerListsReadBackWhole) {
  for (const int working : {0, 1, 700, 5000}) {
    SCOPED_TRACE(working);
    Explanation e = testing::hand_made({"a", "b"}, working, 3);
    e.objects = std::int64_t{1} << 40;
    const auto n = static_cast<std::size_t>(working);
    for (std::size_t i = 0; i < n; ++i) {
      // Row numbers of 1 to 19 digits; labels of either sign up to the widest.
      e.result.working_rows[i] =
          static_cast<std::int64_t>((i * 7919U) % 1000U) * (std::int64_t{1} << (i % 54)) +
          static_cast<std::int64_t>(i);
      e.result.labels[i] = i % 97 == 0 ? std::numeric_limits<std::int32_t>::min()
                                       : static_cast<std::int32_t>(i * 104729U % 2000003U) - 1000000;
    }
    const std::string line = json_line(e);
    const nlohmann::json json = nlohmann::json::parse(line);
    ASSERT_EQ(json["working_objects"].size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(json["working_objects"][i].get<std::int64_t>(), e.result.working_rows[i] + 1) << i;
      ASSERT_EQ(json["labels"][0][i].get<std::int64_t>(), e.label(i, 0)) << i;
      ASSERT_EQ(json["labels"][1][i].get<std::int64_t>(), e.label(i, 1)) << i;
    }
    std::string joined;
    std::size_t pieces = 0;
    write_json(e, [&](std::string_view piece) {
      joined += piece;
      ++pieces;
    });
    EXPECT_EQ(joined, line);
    if (working == 5000) {
      EXPECT_GT(pieces, 1U);
    }
  }
}

}  // namespace
}  // namespace varscreen::explain
