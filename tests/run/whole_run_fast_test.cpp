// Whole runs, fast routines against the straight ones: the same labels for
// every variable and the same bits in every agreement, on generated data
// sets of every kind the routines' own differential tests use, through the
// screening's own steps (subsample, masking, clustering, comparison).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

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

    for (int l = 1; l <= header.nvar; ++l)
      for (int i = 1; i <= fast->working_objects; ++i)
        ASSERT_EQ(fast->labels(i, l), straight->labels(i, l)) << "round " << round;
    for (int q = 1; q <= header.nvar; ++q)
      for (int r = 1; r <= header.nvar; ++r)
        ASSERT_TRUE(same_bits(fast->agreement(q, r), straight->agreement(q, r))) << "round " << round;
  }
}

}  // namespace
}  // namespace varscreen
