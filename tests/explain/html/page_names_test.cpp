/*
 * Checks that page_names gives one page name per input path, in the same order: the path's last
 * part plus .html, with a number from -2 on when that name is taken.
 */
#include "explain/html/page_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varscreen::explain {
namespace {

TEST(PageNames, NamedAfterTheInputsAndNeverTheSame) {
  EXPECT_EQ(page_names({"CLUSDAT"}), (std::vector<std::string>{"CLUSDAT.html"}));
  EXPECT_EQ(page_names({"a/CLUSDAT", "b/CLUSDAT", "c/CLUSDAT", "x.csv", "y/x.csv"}),
            (std::vector<std::string>{"CLUSDAT.html", "CLUSDAT-2.html", "CLUSDAT-3.html", "x.csv.html",
                                      "x.csv-2.html"}));
  // A name that looks like a made-unique one is not overwritten either.
  EXPECT_EQ(page_names({"d-2", "d", "d"}), (std::vector<std::string>{"d-2.html", "d.html", "d-3.html"}));
  // A path that ends in a slash or in ".." has no last part to use, so "input" stands in for it.
  EXPECT_EQ(page_names({"/data/run1/", ".."}), (std::vector<std::string>{"input.html", "input-2.html"}));
}

}  // namespace
}  // namespace varscreen::explain
