// Whole runs, fast routines against the straight ones: the same labels for
// every variable and the same bits in every agreement, on generated data
// sets of every kind the routines' own differential tests use, through the
// driver's own steps (subsample, masking, clustering, comparison).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "run/driver.hpp"
#include "sampling/subsample.hpp"

namespace varscreen {
namespace {

struct RunTables {
  Workspace ws;
  DriverTables tables;
  SampleState sample;
};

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

void run_steps(RunTables& run, const Routines& routines) {
  generate_stream(run.sample.rnd);
  fill_working_matrix(run.ws, run.tables, run.sample);
  cluster_variables(run.ws, run.tables, routines);
  compare_partitions(run.ws, run.tables, routines);
}

bool same_bits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(WholeRunFast, SameLabelsAndAgreementsAsTheStraightRoutines) {
  std::mt19937_64 engine(20261215);
  auto fast = std::make_unique<RunTables>();
  auto straight = std::make_unique<RunTables>();
  const Kind kinds[] = {Kind::Continuous, Kind::Likert, Kind::Binary, Kind::Wild};
  for (int round = 0; round < 120; ++round) {
    *fast = RunTables{};
    const Kind kind = kinds[round % 4];
    // Mostly small sets; every tenth is above 500 objects and takes the
    // subsample path.
    fast->ws.nobj =
        round % 10 == 9 ? 501 + static_cast<int>(engine() % 1500) : 2 + static_cast<int>(engine() % 120);
    fast->ws.nvar = 1 + static_cast<int>(engine() % 20);
    fast->ws.ncl = 1 + static_cast<int>(engine() % 20);
    for (int i = 1; i <= fast->ws.nobj; ++i)
      for (int j = 1; j <= fast->ws.nvar; ++j) fast->tables.a1(i, j) = value(kind, engine);
    *straight = *fast;

    run_steps(*fast, kFastRoutines);
    run_steps(*straight, kReferenceRoutines);

    const Workspace& ws = fast->ws;
    for (int l = 1; l <= ws.nvar; ++l)
      for (int i = 1; i <= ws.nsub; ++i)
        ASSERT_EQ(fast->tables.ebest(i, l), straight->tables.ebest(i, l)) << "round " << round;
    for (int q = 1; q <= ws.nvar; ++q)
      for (int r = 1; r <= ws.nvar; ++r)
        ASSERT_TRUE(same_bits(fast->tables.rmat(q, r), straight->tables.rmat(q, r))) << "round " << round;
  }
}

}  // namespace
}  // namespace varscreen
