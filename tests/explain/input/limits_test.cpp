// The sizes varscreen-explain screens a table at: its own cap on the rows,
// and the screening library's own checks of the variables and clusters,
// in the library's words.

#include "explain/input/limits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "varscreen/varscreen.hpp"

namespace varscreen::explain {
namespace {

TEST(SizeRefusal, TwoRowsAtLeastAndTheLibrarysLimits) {
  const auto most_variables = static_cast<std::int32_t>(limits().max_variables);
  const auto most_rows = static_cast<std::int32_t>(std::min<std::size_t>(
      limits().max_rows, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
  const std::string most = std::to_string(most_variables);
  struct Case {
    std::int32_t objects;
    std::int32_t variables;
    std::int32_t clusters;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {2, 1, 1, std::nullopt},
      {10000, most_variables, 20, std::nullopt},
      {most_rows, 3, 20, std::nullopt},
      {1, 3, 2, "1 data rows; at least 2 are needed"},
      {5, 0, 2, "0 variables; from 1 to " + most + " are allowed"},
      {5, most_variables + 1, 2,
       std::to_string(most_variables + 1) + " variables; at most " + most + " are allowed"},
      {5, 3, 0, "0 clusters asked; from 1 to 20 are allowed"},
      {5, 3, 21, "21 clusters asked; from 1 to 20 are allowed"},
      // The rows come first, then the variables, as the library checks them.
      {1, 0, 0, "1 data rows; at least 2 are needed"},
      {5, 0, 0, "0 variables; from 1 to " + most + " are allowed"},
  };
  for (const Case& c : cases) {
    const Header header{c.objects, c.variables, c.clusters};
    EXPECT_EQ(size_refusal(header, "data rows"), c.refusal)
        << c.objects << " x " << c.variables << ", " << c.clusters << " clusters";
  }
}

// A table the library would refuse for its sizes is refused with the
// library's own sentence, before any value is screened.
TEST(SizeRefusal, SaysWhatTheLibrarySays) {
  const std::vector<double> values(6, 1.0);
  const auto refused = varscreen::screen(MatrixView::row_major(values, 3), 21);
  ASSERT_FALSE(refused);
  EXPECT_EQ(size_refusal(Header{2, 3, 21}, "data rows"), refused.refusal().message);
}

}  // namespace
}  // namespace varscreen::explain
