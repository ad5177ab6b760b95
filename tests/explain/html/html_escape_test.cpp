/*
 * Checks html_escape from two sides: a table of exact input and output pairs, then a sweep over
 * all byte values that tests only which characters may remain.
 */
#include "explain/html/html_escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varscreen::explain {
namespace {

TEST(HtmlEscape, MarkupBecomesText) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // Text that already looks escaped is escaped again, so "&lt;" gives "&amp;lt;". The explicit
  // length 8 (3 + 1 + 4) keeps the string from ending at its NUL.
  for (const Case& c :
       {Case{"plain name", "plain name"},
        Case{"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        Case{"a & b", "a &amp; b"}, Case{"&lt;", "&amp;lt;"}, Case{"\" onload=\"x", "&quot; onload=&quot;x"},
        Case{"' onclick='x", "&#39; onclick=&#39;x"},
        Case{"</text><svg onload=alert(1)>", "&lt;/text&gt;&lt;svg onload=alert(1)&gt;"},
        Case{std::string("nul\0byte", 8), "nul&#65533;byte"},
        Case{"caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"}, Case{"", ""}}) {
    EXPECT_EQ(html_escape(c.text), c.escaped);
  }
}

TEST(HtmlEscape, NothingThatOpensMarkupSurvives) {
  // Every byte value, alone and in company.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Doubling puts byte 0 right after byte 255.
  const std::string escaped = html_escape(all + all);
  // '&' is left out because the references themselves contain it.
  for (const char c : {'<', '>', '"', '\'', '\0'}) EXPECT_EQ(escaped.find(c), std::string::npos) << int(c);
  // Every & starts one of the references written.
  for (std::size_t at = escaped.find('&'); at != std::string::npos; at = escaped.find('&', at + 1)) {
    // Eight characters hold the longest reference, "&#65533;"; substr shortens near the end.
    const std::string rest = escaped.substr(at, 8);
    EXPECT_TRUE(rest.rfind("&amp;", 0) == 0 || rest.rfind("&lt;", 0) == 0 || rest.rfind("&gt;", 0) == 0 ||
                rest.rfind("&quot;", 0) == 0 || rest.rfind("&#39;", 0) == 0 || rest.rfind("&#65533;", 0) == 0)
        << rest;
  }
}

}  // namespace
}  // namespace varscreen::explain
