#include "explain/html/html_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "explain/explain_fixture.hpp"

namespace varscreen::explain {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

std::vector<std::string> numbers(int nvar) {
  std::vector<std::string> names;
  for (int v = 1; v <= nvar; ++v) names.push_back(std::to_string(v));
  return names;
}

TEST(HtmlReport, OneBarPerVariableAndOneCellPerOrderedPair) {
  for (const int nvar : {1, 2, 7, 20}) {
    SCOPED_TRACE(nvar);
    Explanation e = testing::hand_made(numbers(nvar), 30, 3);
    testing::select_first(e, static_cast<std::size_t>(nvar / 2));
    const std::string page = html_page(e);
    EXPECT_EQ(count(page, "<rect class=\"bar"), static_cast<std::size_t>(nvar));
    EXPECT_EQ(count(page, "<rect class=\"bar kept\""), static_cast<std::size_t>(nvar / 2));
    EXPECT_EQ(count(page, "<rect class=\"cell"), static_cast<std::size_t>(nvar * nvar));
    EXPECT_EQ(count(page, "<rect class=\"cell diag\""), static_cast<std::size_t>(nvar));
    EXPECT_EQ(count(page, "class=\"strip-card"), static_cast<std::size_t>(nvar));
    // The cut is drawn only where it separates kept from dropped variables.
    EXPECT_EQ(count(page, "<line class=\"cut\""), nvar / 2 > 0 ? 3U : 0U);
  }
}

// The ranking chart's text lines: each baseline (y) with its class.
std::vector<std::pair<double, std::string>> ranking_texts(const std::string& page) {
  const std::size_t begin = page.find("<svg class=\"ranking\"");
  const std::size_t end = page.find("</svg>", begin);
  std::vector<std::pair<double, std::string>> texts;
  for (std::size_t at = page.find("<text ", begin); at < end; at = page.find("<text ", at + 1)) {
    const std::size_t y = page.find(" y=\"", at) + 4;
    const std::size_t css = page.find(" class=\"", at);
    const std::size_t close = page.find('>', at);
    texts.emplace_back(std::stod(page.substr(y, page.find('"', y) - y)),
                       css < close ? page.substr(css + 8, page.find('"', css + 8) - css - 8) : "");
  }
  return texts;
}

// The cut's label has a band of its own: no row's text (a value far to the
// right included) shares its height, above or below the cut.
TEST(HtmlReport, TheCutLabelSharesItsHeightWithNoRowsText) {
  for (const std::size_t kept : {1U, 3U, 6U}) {
    SCOPED_TRACE(kept);
    Explanation e = testing::hand_made(numbers(7), 30, 3);
    testing::keep_first(e, kept);
    const auto texts = ranking_texts(html_page(e));
    const auto label =
        std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.second == "cut-label"; });
    ASSERT_NE(label, texts.end());
    std::size_t rows = 0;
    for (const auto& [y, css] : texts) {
      if (css == "cut-label" || css == "tick" || css == "axis-title") continue;
      ++rows;
      // Text of 12 and 13 px, baselines at least 16 px apart.
      EXPECT_GE(std::abs(y - label->first), 16.0) << css << " at " << y;
    }
    EXPECT_EQ(rows, 7U * 3U);  // rank, name and value of each row
  }
}

TEST(HtmlReport, SelfContainedWithNothingToRunOrFetch) {
  Explanation e = testing::hand_made({"a", "b", "c"}, 12, 2);
  const std::string page = html_page(e);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
  for (const char* forbidden :
       {"<script", "http:", "https:", "src=", "href=", "@import", "<link", "<iframe"}) {
    EXPECT_EQ(count(page, forbidden), 0U) << forbidden;
  }
  // url( only for the page's own patterns and gradients.
  EXPECT_EQ(count(page, "url("), count(page, "url(#"));
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(page.find("@media print"), std::string::npos);
}

TEST(HtmlReport, NaNCellsAndTotalsAreShownAsSuch) {
  Explanation e = testing::hand_made(numbers(3), 10, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t q = 0; q < 3; ++q) {
    for (std::size_t r = 0; r < 3; ++r) testing::set_agreement(e, q, r, nan);
    e.result.ranking[q].total = nan;
  }
  const std::string page = html_page(e);
  EXPECT_EQ(count(page, "<rect class=\"cell nan\""), 6U);
  EXPECT_EQ(count(page, "<rect class=\"bar missing\""), 3U);
  EXPECT_GE(count(page, ">NaN<"), 9U);  // 6 cells and 3 totals
}

TEST(HtmlReport, FactsTellASubsampleAndEscapeTheFileName) {
  Explanation e = testing::hand_made(numbers(2), 100, 2);
  e.objects = 1200;
  e.file = "runs/<b>bold</b>&co.csv";
  const std::string page = html_page(e);
  EXPECT_NE(page.find("the method's fixed draw"), std::string::npos);
  EXPECT_EQ(count(page, "<b>"), 0U);
  EXPECT_GE(count(page, "runs/&lt;b&gt;bold&lt;/b&gt;&amp;co.csv"), 2U);  // title and heading
}

TEST(HtmlReport, ValuesThatAreNotFiniteAreCountedNotDrawn) {
  Explanation e = testing::hand_made(numbers(1), 6, 2);
  e.working_values[0] = std::numeric_limits<double>::infinity();
  e.working_values[1] = std::numeric_limits<double>::quiet_NaN();
  const std::string page = html_page(e);
  EXPECT_NE(page.find("2 values not finite (not drawn)"), std::string::npos);
  EXPECT_EQ(count(page, "v30.0"), 4U);  // a tick for each finite value
}

// A strip draws a tick once per place it can be written at, in each
// cluster: a million objects make a page of the size a few thousand do.
TEST(HtmlReport, ManyObjectsAtFewPlacesDrawATickAPlace) {
  const std::vector<std::string> names = numbers(1);
  Explanation few = testing::hand_made(names, 12, 2);
  Explanation many = testing::hand_made(names, 1000000, 2);
  // Values 1..6 in both, each cluster over all of them.
  for (Explanation* e : {&few, &many}) {
    for (std::size_t i = 0; i < e->working(); ++i) {
      e->working_values[i] = static_cast<double>(i % 6 + 1);
      e->result.labels[i] = static_cast<std::int32_t>(i / 6 % 2 + 1);
    }
  }
  const std::string few_page = html_page(few);
  const std::string many_page = html_page(many);
  EXPECT_EQ(count(few_page, "v30.0"), 12U);  // six places in each of two clusters
  EXPECT_EQ(count(many_page, "v30.0"), 12U);
  EXPECT_LT(many_page.size(), few_page.size() + 1000);
}

}  // namespace
}  // namespace varscreen::explain
