// Whole runs, fast routines against the straight ones: the same labels for
// every variable and the same bits in every agreement, on generated data
// sets of every kind the routines' own differential tests use, through the
// screening's own steps (subsample, masking, clustering, comparison).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "cluster/engines/kmeans.hpp"
#include "cluster/engines/ward.hpp"
#include "ranking/randx.hpp"
#include "reference/routines.hpp"
#include "run/screening.hpp"
#include "support/case_count.hpp"

namespace varscreen {
namespace {

enum class Kind { Continuous, Likert, Binary, Wild };

double value(Kind kind, std::mt19937_64& engine) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  switch (kind) {
    case Kind::Continuous:
      return unit(engine) * 20.0 - 5.0;
    case Kind::Likert:
      return static_cast<double>(1 + engine() % 5);
    case Kind::Binary:
      return static_cast<double>(engine() % 2);
    case Kind::Wild: {
      const double u = unit(engine);
      if (u < 0.02) return std::numeric_limits<double>::quiet_NaN();
      if (u < 0.04) return -std::numeric_limits<double>::infinity();
      if (u < 0.10) return 1.0e150 * unit(engine);
      if (u < 0.20) return 3.0e7 * unit(engine);
      return static_cast<double>(engine() % 3) - 1.0;
    }
  }
  return 0.0;
}

bool same_bits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The fast screening's labels and agreements against the straight one's.
::testing::AssertionResult same_screening(const Screening& fast, const Screening& straight, int nvar) {
  for (int l = 1; l <= nvar; ++l)
    for (int i = 1; i <= fast.working_objects; ++i)
      if (fast.labels(i, l) != straight.labels(i, l))
        return ::testing::AssertionFailure() << "label of row " << i << ", variable " << l;
  for (int q = 1; q <= nvar; ++q)
    for (int r = 1; r <= nvar; ++r)
      if (!same_bits(fast.agreement(q, r), straight.agreement(q, r)))
        return ::testing::AssertionFailure() << "agreement " << q << ", " << r;
  return ::testing::AssertionSuccess();
}

TEST(WholeRunFast, SameLabelsAndAgreementsAsTheStraightRoutines) {
  std::mt19937_64 engine(20261215);
  auto input = std::make_unique<InputMatrix>();
  auto scratch = std::make_unique<ScreeningScratch>();
  auto fast = std::make_unique<Screening>();
  auto straight = std::make_unique<Screening>();
  const Kind kinds[] = {Kind::Continuous, Kind::Likert, Kind::Binary, Kind::Wild};
  for (int round = 0; round < test_support::case_count(120, 24); ++round) {
    const Kind kind = kinds[round % 4];
    Header header;
    // Mostly small sets; every tenth is above 500 objects and takes the
    // subsample path.
    header.nobj =
        round % 10 == 9 ? 501 + static_cast<int>(engine() % 1500) : 2 + static_cast<int>(engine() % 120);
    header.nvar = 1 + static_cast<int>(engine() % 20);
    header.ncl = 1 + static_cast<int>(engine() % 20);
    for (int i = 1; i <= header.nobj; ++i)
      for (int j = 1; j <= header.nvar; ++j) (*input)(i, j) = value(kind, engine);

    screen(header, *input, *scratch, *fast, kFastRoutines);
    screen(header, *input, *scratch, *straight, kReferenceRoutines);
    ASSERT_TRUE(same_screening(*fast, *straight, header.nvar)) << "round " << round;
  }
}

// Which way each variable goes: every finite data set clusters a variable
// that holds some value other than zero on its column alone, and masks
// only the variables of zeros; one value that is not finite anywhere masks
// every variable. Each case is also checked against the straight routines.
TEST(WholeRunFast, ColumnRoutineTakenExactlyWhereTheMaskedColumnsHoldZeros) {
  struct Case {
    const char* name;
    int nobj;
    int ncl;
    double special;    // written at (2, 3) when not 1
    bool zero_column;  // variable 5 all zeros, of both signs
    bool by_column;    // whether the column routine clusters the other variables
  };
  const Case cases[] = {
      {"finite, full width of clusters", 200, 20, 1.0, false, true},
      {"finite, a variable of zeros", 150, 6, 1.0, true, true},
      {"negative zeros among the values", 120, 4, -0.0, true, true},
      {"an infinite value", 120, 5, std::numeric_limits<double>::infinity(), false, false},
      {"a NaN", 90, 3, std::numeric_limits<double>::quiet_NaN(), true, false},
      {"two objects", 2, 1, 1.0, false, true},
  };
  const Routines masked_only{
      ward,
      kmeans,
      randx,
      [](const double*, std::ptrdiff_t, std::int32_t, std::int32_t, WardScratch&, std::int32_t*) {
        ADD_FAILURE() << "a variable went to the column routine";
      },
  };
  // Masks only variables of zeros.
  const Routines zeros_masked{
      [](Workspace& ws, WardScratch& st) {
        for (int i = 1; i <= ws.nsub; ++i)
          for (int j = 1; j <= ws.nvar; ++j) EXPECT_EQ(ws.cdata(i, j), 0.0) << "a masked variable of values";
        ward(ws, st);
      },
      kmeans,
      randx,
      kFastRoutines.column,
  };
  std::mt19937_64 engine(1216);
  auto input = std::make_unique<InputMatrix>();
  auto scratch = std::make_unique<ScreeningScratch>();
  auto fast = std::make_unique<Screening>();
  auto straight = std::make_unique<Screening>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Header header{c.nobj, 8, c.ncl};
    for (int i = 1; i <= header.nobj; ++i) {
      for (int j = 1; j <= header.nvar; ++j) {
        (*input)(i, j) =
            j == 5 && c.zero_column ? (i % 2 == 0 ? -0.0 : 0.0) : value(Kind::Continuous, engine);
      }
    }
    if (c.special != 1.0) (*input)(2, 3) = c.special;

    screen(header, *input, *scratch, *fast, c.by_column ? zeros_masked : masked_only);
    screen(header, *input, *scratch, *fast, kFastRoutines);
    screen(header, *input, *scratch, *straight, kReferenceRoutines);
    EXPECT_TRUE(same_screening(*fast, *straight, header.nvar));
  }
}

}  // namespace
}  // namespace varscreen
