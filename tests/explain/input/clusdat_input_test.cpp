/*
 * Runs read_clusdat over texts held in memory, where a header of objects, variables and clusters
 * comes before the values, object by object. The first two tests check the header and values that
 * come back; the last checks the InputError thrown, as describe() words it, with the line it
 * names.
 */
#include "explain/input/clusdat_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varscreen::explain {
namespace {

TEST(ClusdatInput, ReadsAsVarscreenReads) {
  // 1.5+3 is 1.5 with the exponent 3, so 1500, and 2* stands for two null items, which fill
  // value(0, 1) and run on into value(1, 0). The empty line is passed over, so -inf is the fourth
  // item.
  const DataSet data = read_clusdat("in", "3 2 2 ignored\n1.5+3, 2*\n\n-inf .5 NaN(x)\n", std::nullopt);
  EXPECT_EQ(data.header.nobj, 3);
  EXPECT_EQ(data.header.nvar, 2);
  EXPECT_EQ(data.header.ncl, 2);
  EXPECT_EQ(data.names, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(data.value(0, 0), 1500.0);
  EXPECT_EQ(data.value(0, 1), 0.0);  // a null value keeps its 0
  EXPECT_EQ(data.value(1, 0), 0.0);
  EXPECT_EQ(data.value(1, 1), -INFINITY);
  EXPECT_EQ(data.value(2, 0), 0.5);
  EXPECT_TRUE(std::isnan(data.value(2, 1)));
}

TEST(ClusdatInput, ClustersReplaceTheHeaders) {
  // 99 clusters in the header would be refused, as more than 20, but the argument takes their
  // place before the range is checked.
  EXPECT_EQ(read_clusdat("in", "2 1 99\n1\n2\n", 3).header.ncl, 3);
  EXPECT_EQ(read_clusdat("in", "2 1 0\n1\n2\n", 1).header.ncl, 1);
}

TEST(ClusdatInput, FailuresNameTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Items are counted over the whole table, not per line: with two variables, the second value of
  // the third object is item 6. A cut number such as 1e is a bad real when a line end follows, but
  // an end of file when the text stops there.
  const std::vector<Case> cases = {
      {"", "varscreen-explain: in:1: End of file"},
      {"\n\n", "varscreen-explain: in:2: End of file"},
      {"3 2 2\n", "varscreen-explain: in:1: End of file"},
      {"3 2 2\n1 2\n3 4\n5", "varscreen-explain: in:4: End of file"},
      {"3 2 x\n", "varscreen-explain: in:1: Bad integer for item 3 in list input"},
      {"\n\n3\n2\n2\n1 2\n3 4\n5 1e\n", "varscreen-explain: in:8: Bad real number in item 6 of list input"},
      {"\n\n3\n2\n2\n1 2\n3 4\n5 1e", "varscreen-explain: in:8: End of file"},
      {"2 2 2\r\n1 2\r\n3 four\r\n", "varscreen-explain: in:3: Bad real number in item 4 of list input"},
      {"2 2 2\n1 2\n\n\n.\n", "varscreen-explain: in:5: Error during floating point read"},
      {"20000 2 2\n", "varscreen-explain: in:1: Header gives 20000 objects; from 2 to 10000 are allowed"},
      {"\n1 2 2\n", "varscreen-explain: in:2: Header gives 1 objects; from 2 to 10000 are allowed"},
      {"5\n21\n2\n", "varscreen-explain: in:3: Header gives 21 variables; at most 20 are allowed"},
      {"5 0 2\n\n", "varscreen-explain: in:1: Header gives 0 variables; from 1 to 20 are allowed"},
      {"5 -3 2\n\n", "varscreen-explain: in:1: Header gives -3 variables; from 1 to 20 are allowed"},
      {"5 2 21\n", "varscreen-explain: in:1: Header gives 21 clusters; from 1 to 20 are allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    try {
      (void)read_clusdat("in", c.text, std::nullopt);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_EQ(describe(error), c.message);
    }
  }
}

}  // namespace
}  // namespace varscreen::explain
