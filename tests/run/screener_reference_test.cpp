// A wide screening (300 variables, beyond the batch program's 20) against
// the straight routines run variable by variable: each column clustered
// alone by the reference ward and kmeans, each pair compared by the
// reference randx, and the totals, exchange ordering and cut written out
// here in their plainest form.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "reference/routines.hpp"
#include "varscreen/varscreen.hpp"

namespace varscreen {
namespace {

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct Expected {
  std::vector<std::int32_t> labels;  // variable-major
  std::vector<double> agreement;     // p x p, diagonal unset
  std::vector<double> topri;         // in rank order
  std::vector<std::int64_t> order;
  std::size_t kept = 0;
};

Expected straight_screening(const std::vector<double>& values, int n, int p, int ncl) {
  Expected expected;
  auto ws = std::make_unique<Workspace>();
  auto ward_scratch = std::make_unique<WardScratch>();
  for (int k = 0; k < p; ++k) {
    ws->nobj = n;
    ws->nsub = n;
    ws->nvar = 1;
    ws->ncl = ncl;
    ws->cent.fill(0.0);
    for (int i = 0; i < n; ++i) ws->cdata(i + 1, 1) = values[static_cast<std::size_t>(i * p + k)];
    reference::ward(*ws, *ward_scratch);
    reference::kmeans(*ws);
    for (int i = 1; i <= n; ++i) expected.labels.push_back(ws->lab(i));
  }
  expected.agreement.assign(static_cast<std::size_t>(p * p), 0.0);
  for (int q = 0; q < p; ++q) {
    for (int r = q + 1; r < p; ++r) {
      for (int i = 0; i < n; ++i) {
        ws->part1(i + 1) = expected.labels[static_cast<std::size_t>(q * n + i)];
        ws->part2(i + 1) = expected.labels[static_cast<std::size_t>(r * n + i)];
      }
      reference::randx(*ws);
      expected.agreement[static_cast<std::size_t>(q * p + r)] = ws->rindex;
      expected.agreement[static_cast<std::size_t>(r * p + q)] = ws->rindex;
    }
  }
  for (int q = 0; q < p; ++q) {
    double total = 0.0;
    for (int r = 0; r < p; ++r)
      if (r != q) total = total + expected.agreement[static_cast<std::size_t>(q * p + r)];
    expected.topri.push_back(total);
    expected.order.push_back(q);
  }
  for (int q = 0; q + 1 < p; ++q) {
    for (int r = q + 1; r < p; ++r) {
      if (expected.topri[static_cast<std::size_t>(r)] > expected.topri[static_cast<std::size_t>(q)]) {
        std::swap(expected.topri[static_cast<std::size_t>(q)], expected.topri[static_cast<std::size_t>(r)]);
        std::swap(expected.order[static_cast<std::size_t>(q)], expected.order[static_cast<std::size_t>(r)]);
      }
    }
  }
  double largest = 0.0;
  for (int q = 0; q + 1 < p; ++q) {
    const double drop =
        expected.topri[static_cast<std::size_t>(q)] - expected.topri[static_cast<std::size_t>(q + 1)];
    if (drop > largest) largest = drop;
  }
  for (int q = 0; q + 1 < p; ++q) {
    if (expected.topri[static_cast<std::size_t>(q)] - expected.topri[static_cast<std::size_t>(q + 1)] >
        largest - 1.0e-4) {
      expected.kept = static_cast<std::size_t>(q + 1);
      break;
    }
  }
  return expected;
}

TEST(ScreenerReference, ThreeHundredVariablesMatchTheStraightRoutines) {
  constexpr int n = 60;
  constexpr int p = 300;
  constexpr int ncl = 4;
  // Five planted groupings of the objects, each shared by some variables
  // with noise, and Likert-like ties in every tenth variable.
  std::mt19937_64 engine(300);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<int> group(static_cast<std::size_t>(5 * n));
  for (int& g : group) g = static_cast<int>(engine() % 4);
  std::vector<double> values(static_cast<std::size_t>(n * p));
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < p; ++k) {
      const double planted = 3.0 * group[static_cast<std::size_t>((k % 5) * n + i)];
      const double v = planted + noise(engine) * (0.3 + 0.01 * (k % 50));
      values[static_cast<std::size_t>(i * p + k)] = k % 10 == 9 ? std::round(v) : v;
    }
  }

  ScreenOptions options;
  options.threads = 2;
  // The method's fields only: the chance level of 300 variables would
  // cost a minute here and is tested in chance_level_test.
  options.chance_level = false;
  options.stability_resamples = 0;
  const auto result = varscreen::screen(MatrixView::row_major(values, p), ncl, options);
  ASSERT_TRUE(result) << result.refusal().message;
  const Expected expected = straight_screening(values, n, p, ncl);

  ASSERT_EQ(result->labels, expected.labels);
  for (std::size_t q = 0; q < p; ++q) {
    EXPECT_TRUE(std::isnan(result->agreement_of(q, q)));
    for (std::size_t r = 0; r < p; ++r) {
      if (q != r) {
        ASSERT_TRUE(same_bits(result->agreement_of(q, r), expected.agreement[q * p + r])) << q << ' ' << r;
      }
    }
  }
  for (std::size_t rank = 0; rank < p; ++rank) {
    ASSERT_EQ(result->ranking[rank].variable, expected.order[rank]) << rank;
    ASSERT_TRUE(same_bits(result->ranking[rank].total, expected.topri[rank])) << rank;
  }
  EXPECT_EQ(result->kept.size(), expected.kept);
  EXPECT_GT(expected.kept, 0u);
}

}  // namespace
}  // namespace varscreen
