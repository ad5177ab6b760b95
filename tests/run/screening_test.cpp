#include "run/screening.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "cluster/engines/kmeans.hpp"
#include "cluster/engines/ward.hpp"
#include "ranking/randx.hpp"

namespace varscreen {
namespace {

// A screening of `rows` (objects by variables) with its scratch kept, so
// that the tests can look at the workspace the last pass left.
struct Screened {
  std::unique_ptr<InputMatrix> input = std::make_unique<InputMatrix>();
  std::unique_ptr<ScreeningScratch> scratch = std::make_unique<ScreeningScratch>();
  std::unique_ptr<Screening> result = std::make_unique<Screening>();

  Screened(const std::vector<std::vector<double>>& rows, std::int32_t ncl,
           const Routines& routines = kFastRoutines) {
    const Header header{static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()),
                        ncl};
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < rows[i].size(); ++j)
        (*input)(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = rows[i][j];
    screen(header, *input, *scratch, *result, routines);
  }
};

// The masking multiplies: the other variables' values reach the clustering
// as x * 0.0, so a negative one is -0.0 and an infinite one NaN. (With
// finite data the fast routines cluster each variable on its own column
// instead, so the masking is looked at without that routine.)
TEST(Screen, MasksByMultiplicationAndKeepsEachVariablesLabels) {
  const std::vector<std::vector<double>> rows{{-3.0, 1.0}, {-2.0, 1.0}, {5.0, 9.0}, {6.0, 9.0}};
  const Screened run(rows, 2, Routines{ward, kmeans, randx});
  const Screened by_column(rows, 2);
  const Workspace& ws = run.scratch->ws;

  // The last pass clustered variable 2: column 1 holds the masked values.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ws.cdata(1, 1)), 0x8000000000000000u);  // -0.0
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ws.cdata(3, 1)), 0x0000000000000000u);
  EXPECT_EQ(ws.cdata(3, 2), 9.0);
  // Both variables group {1,2} and {3,4}; each keeps its own labels, and the
  // masked -0.0 values did not set the objects apart.
  for (int l = 1; l <= 2; ++l) {
    EXPECT_EQ(run.result->labels(1, l), 1) << l;
    EXPECT_EQ(run.result->labels(2, l), 1) << l;
    EXPECT_EQ(run.result->labels(3, l), 2) << l;
    EXPECT_EQ(run.result->labels(4, l), 2) << l;
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(by_column.result->labels(i, l), run.result->labels(i, l));
  }
}

// An infinite value of variable 1 is NaN in variable 2's pass; the object's
// costs are NaN there, yet every object still gets a label in 1..ncl.
TEST(Screen, InfiniteValueBecomesNaNInTheOtherPasses) {
  const double inf = std::numeric_limits<double>::infinity();
  const Screened run({{1.0, 1.0}, {inf, 1.0}, {5.0, 9.0}, {6.0, 9.0}}, 2);

  EXPECT_TRUE(std::isnan(run.scratch->ws.cdata(2, 1)));
  for (int i = 1; i <= 4; ++i) {
    for (int l = 1; l <= 2; ++l) {
      EXPECT_GE(run.result->labels(i, l), 1);
      EXPECT_LE(run.result->labels(i, l), 2);
    }
  }
}

// Variables 1 and 2 group {1,2},{3,4}; variable 3 groups {1,3},{2,4}. Both
// ways of comparing: every pair at once, and randx pair by pair.
TEST(Screen, FillsBothHalvesOfTheAgreementsWithTheLowerVariableFirst) {
  const std::vector<std::vector<double>> rows{
      {1.0, 5.0, 1.0}, {1.0, 5.0, 5.0}, {5.0, 1.0, 1.0}, {5.0, 1.0, 5.0}};
  for (const Routines& routines : {kFastRoutines, Routines{ward, kmeans, randx}}) {
    const Screened run(rows, 2, routines);
    const AgreementMatrix& agreement = run.result->agreement;
    const bool pair_by_pair = routines.pairs == nullptr;

    EXPECT_EQ(agreement(1, 2), 1.0) << pair_by_pair;
    EXPECT_EQ(agreement(2, 1), 1.0) << pair_by_pair;
    EXPECT_EQ(agreement(1, 3), -0.5) << pair_by_pair;
    EXPECT_EQ(agreement(3, 1), -0.5) << pair_by_pair;
    EXPECT_EQ(agreement(2, 3), -0.5) << pair_by_pair;
    EXPECT_EQ(agreement(3, 2), -0.5) << pair_by_pair;
    EXPECT_EQ(agreement(1, 1), 0.0) << pair_by_pair;  // the diagonal is never set
    // Pair by pair, part1 still holds the last first variable's labels.
    if (pair_by_pair) {
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(run.scratch->ws.part1(i), run.result->labels(i, 2));
    }
  }
}

TEST(Screen, TotalsRankingAndCutDescribeTheSameVariables) {
  const Screened run({{1.0, 5.0, 1.0}, {1.0, 5.0, 5.0}, {5.0, 1.0, 1.0}, {5.0, 1.0, 5.0}}, 2);
  const Screening& result = *run.result;

  // Totals by variable: 1 + -0.5, 1 + -0.5, -0.5 + -0.5.
  EXPECT_EQ(result.totals(1), 0.5);
  EXPECT_EQ(result.totals(2), 0.5);
  EXPECT_EQ(result.totals(3), -1.0);
  EXPECT_EQ(result.ranking.order(1), 1);
  EXPECT_EQ(result.ranking.order(2), 2);
  EXPECT_EQ(result.ranking.order(3), 3);
  // The one drop (between ranks 2 and 3) keeps variables 1 and 2.
  EXPECT_EQ(result.kept_count, 2);
  EXPECT_EQ(result.kept(1), 1.0);
  EXPECT_EQ(result.kept(2), 1.0);
  EXPECT_EQ(result.kept(3), 0.0);
}

TEST(Screen, NamesTheInputObjectOfEveryWorkingRow) {
  auto input = std::make_unique<InputMatrix>();
  for (int i = 1; i <= 600; ++i) (*input)(i, 1) = static_cast<double>(i);
  auto scratch = std::make_unique<ScreeningScratch>();
  auto result = std::make_unique<Screening>();

  screen(Header{7, 1, 2}, *input, *scratch, *result);
  ASSERT_EQ(result->working_objects, 7);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(result->input_object(i), i);

  // A draw: 100 distinct objects, and working row i is a copy of object
  // input_object(i), whose value is its number.
  screen(Header{600, 1, 2}, *input, *scratch, *result);
  ASSERT_EQ(result->working_objects, 100);
  std::vector<bool> seen(601, false);
  for (int i = 1; i <= 100; ++i) {
    const int object = result->input_object(i);
    ASSERT_GE(object, 1);
    ASSERT_LE(object, 600);
    EXPECT_FALSE(seen[static_cast<std::size_t>(object)]) << object << " drawn twice";
    seen[static_cast<std::size_t>(object)] = true;
    EXPECT_EQ(scratch->working(i, 1), static_cast<double>(object));
  }
}

// Random data sets of every size class, the same bits whichever thread
// screens them and whatever else runs at the same time.
TEST(Screen, TwoThreadsAtOnceGiveWhatTwoSequentialCallsGive) {
  struct Job {
    Header header;
    std::unique_ptr<InputMatrix> input = std::make_unique<InputMatrix>();
  };
  std::mt19937_64 engine(7);
  std::vector<Job> jobs(6);
  const Header headers[] = {{500, 20, 20}, {120, 7, 4}, {2000, 12, 9}, {300, 20, 5}, {3, 2, 1}, {40, 20, 20}};
  for (std::size_t n = 0; n < jobs.size(); ++n) {
    jobs[n].header = headers[n];
    for (int i = 1; i <= headers[n].nobj; ++i)
      for (int j = 1; j <= headers[n].nvar; ++j)
        (*jobs[n].input)(i, j) = static_cast<double>(engine() % 7) + (j % 3 == 0 ? 0.5 * (i % 4) : 0.0);
  }

  std::vector<std::unique_ptr<Screening>> sequential;
  sequential.reserve(jobs.size());
  for (const Job& job : jobs) sequential.push_back(screen(job.header, *job.input));

  std::vector<std::unique_ptr<Screening>> parallel(jobs.size());
  auto worker = [&](std::size_t first) {
    for (std::size_t n = first; n < jobs.size(); n += 2) parallel[n] = screen(jobs[n].header, *jobs[n].input);
  };
  std::thread other(worker, 1);
  worker(0);
  other.join();

  for (std::size_t n = 0; n < jobs.size(); ++n) {
    const Screening& a = *sequential[n];
    const Screening& b = *parallel[n];
    const int nvar = jobs[n].header.nvar;
    ASSERT_EQ(a.working_objects, b.working_objects);
    for (int i = 1; i <= a.working_objects; ++i) {
      ASSERT_EQ(a.input_object(i), b.input_object(i));
      for (int l = 1; l <= nvar; ++l) ASSERT_EQ(a.labels(i, l), b.labels(i, l)) << "set " << n;
    }
    for (int q = 1; q <= nvar; ++q) {
      for (int r = 1; r <= nvar; ++r) {
        if (q != r) {
          ASSERT_EQ(std::bit_cast<std::uint64_t>(a.agreement(q, r)),
                    std::bit_cast<std::uint64_t>(b.agreement(q, r)));
        }
      }
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a.ranking.topri(q)),
                std::bit_cast<std::uint64_t>(b.ranking.topri(q)));
      ASSERT_EQ(a.ranking.order(q), b.ranking.order(q));
      ASSERT_EQ(a.kept(q), b.kept(q));
    }
  }
}

// The scratch is only ever written before it is read: a screening on a
// scratch holding any bytes (the batch program reads its input into it)
// gives what one on a fresh scratch gives, on data that take every path
// (one column at a time, the masked data of a value that is not finite or
// of a column of zeros, ties, the subsample, one cluster, one variable).
TEST(Screen, ScratchHoldingAnyBytesGivesWhatAFreshOneGives) {
  std::mt19937_64 engine(11);
  auto uniform = [&engine] { return static_cast<double>(engine() >> 11) * 0x1.0p-53; };
  struct DataSet {
    Header header;
    double (*value)(int i, int j, double u);
  };
  const DataSet data_sets[] = {
      {{500, 20, 20}, [](int, int, double u) { return 100.0 * u; }},
      {{300, 20, 5}, [](int, int, double u) { return std::floor(5.0 * u) + 1.0; }},
      {{400, 6, 8},
       [](int i, int, double u) { return i == 7 ? std::numeric_limits<double>::quiet_NaN() : u; }},
      {{200, 5, 4}, [](int, int j, double u) { return j == 3 ? 0.0 : u - 0.5; }},
      {{50, 4, 3},
       [](int i, int j, double u) {
         return i == 3 && j == 2 ? -std::numeric_limits<double>::infinity() : u;
       }},
      {{2000, 12, 9}, [](int i, int, double u) { return static_cast<double>(i % 9) + u; }},
      {{3, 2, 2}, [](int i, int j, double) { return static_cast<double>(i * 2 + j); }},
      {{60, 5, 1}, [](int, int, double u) { return u; }},
      {{100, 1, 3}, [](int, int, double u) { return 1e7 + u * 1e-3; }},
  };
  const auto fresh_scratch = std::make_unique<ScreeningScratch>();
  const auto used_scratch = std::make_unique<ScreeningScratch>();
  for (const DataSet& data : data_sets) {
    const auto input = std::make_unique<InputMatrix>();
    for (int i = 1; i <= data.header.nobj; ++i)
      for (int j = 1; j <= data.header.nvar; ++j) (*input)(i, j) = data.value(i, j, uniform());
    *fresh_scratch = ScreeningScratch{};
    const auto expected = std::make_unique<Screening>();
    screen(data.header, *input, *fresh_scratch, *expected);

    const char text[] = "500 20 20\n0.12345678901234567 99.5 -3e-7 7*2 , /\r\n";
    for (int filling = 0; filling < 4; ++filling) {
      auto* bytes = reinterpret_cast<unsigned char*>(used_scratch.get());
      for (std::size_t k = 0; k < sizeof(ScreeningScratch); ++k) {
        bytes[k] = filling == 0   ? 0xff
                   : filling == 1 ? 0x7f
                   : filling == 2 ? static_cast<unsigned char>(engine())
                                  : static_cast<unsigned char>(text[k % (sizeof text - 1)]);
      }
      const auto got = std::make_unique<Screening>();
      screen(data.header, *input, *used_scratch, *got);
      // Both results start value-initialised and differ only where the
      // screening wrote differently.
      EXPECT_EQ(std::memcmp(got.get(), expected.get(), sizeof(Screening)), 0)
          << data.header.nobj << " x " << data.header.nvar << ", filling " << filling;
    }
  }
}

}  // namespace
}  // namespace varscreen
