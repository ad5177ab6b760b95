/*
 * Checks which headers are accepted and the exact words that refuse the others, first by the
 * default rules and then for a caller that needs at least one variable.
 */
#include "io/clusdat_shape.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace varscreen {
namespace {

TEST(HeaderRefusal, AcceptsTheCapacitiesAndRefusesBeyond) {
  struct Row {
    std::int32_t nobj, nvar, ncl;
    const char* refusal;  // nullptr: accepted
  };
  // Both ends of each range are accepted and their neighbours refused. A variable count of zero or
  // less passes here, as only its upper limit is checked. The lowest 32-bit integer must be
  // printed with all its digits.
  const Row rows[] = {
      {2, 1, 1, nullptr},
      {10000, 20, 20, nullptr},
      {5, 0, 3, nullptr},  // nothing to cluster: the report is the time line
      {5, -4, 3, nullptr},
      {1, 2, 2, "Header gives 1 objects; from 2 to 10000 are allowed"},
      {-7, 2, 2, "Header gives -7 objects; from 2 to 10000 are allowed"},
      {10001, 2, 2, "Header gives 10001 objects; from 2 to 10000 are allowed"},
      {5, 21, 2, "Header gives 21 variables; at most 20 are allowed"},
      {5, 2, 0, "Header gives 0 clusters; from 1 to 20 are allowed"},
      {5, 2, 21, "Header gives 21 clusters; from 1 to 20 are allowed"},
      {5, 2, std::numeric_limits<std::int32_t>::min(),
       "Header gives -2147483648 clusters; from 1 to 20 are allowed"},
  };
  for (const Row& row : rows) {
    // Header is filled by position, so the order nobj, nvar, ncl matters.
    const auto refusal = header_refusal(Header{row.nobj, row.nvar, row.ncl});
    if (row.refusal == nullptr) {
      // The streamed text is evaluated only when the check fails, which is just when there is a
      // string to dereference.
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    } else {
      ASSERT_TRUE(refusal.has_value()) << row.nobj << ' ' << row.nvar << ' ' << row.ncl;
      EXPECT_EQ(*refusal, row.refusal);
    }
  }
}

// A caller that needs at least one variable: the same words for every
// header the batch program refuses, and its own refusal after them.
TEST(HeaderRefusal, AtLeastOneVariableIsCheckedAfterTheOtherRefusals) {
  struct Row {
    std::int32_t nobj, nvar, ncl;
    const char* refusal;  // nullptr: accepted
  };
  // The last two rows break two rules at once and fix the order: the object and the cluster
  // refusals both come before the one for too few variables.
  const Row rows[] = {
      {2, 1, 1, nullptr},
      {10000, 20, 20, nullptr},
      {5, 0, 3, "Header gives 0 variables; from 1 to 20 are allowed"},
      {5, -4, 3, "Header gives -4 variables; from 1 to 20 are allowed"},
      {5, 21, 3, "Header gives 21 variables; at most 20 are allowed"},
      {1, 0, 2, "Header gives 1 objects; from 2 to 10000 are allowed"},
      {5, 0, 21, "Header gives 21 clusters; from 1 to 20 are allowed"},
  };
  for (const Row& row : rows) {
    const auto refusal = header_refusal(Header{row.nobj, row.nvar, row.ncl}, VariableCount::AtLeastOne);
    if (row.refusal == nullptr) {
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    } else {
      // ASSERT leaves the test here, so the next line never dereferences an empty optional.
      ASSERT_TRUE(refusal.has_value()) << row.nobj << ' ' << row.nvar << ' ' << row.ncl;
      EXPECT_EQ(*refusal, row.refusal);
    }
  }
}

}  // namespace
}  // namespace varscreen
