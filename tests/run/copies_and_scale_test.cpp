// Copies, identical partitions and the scale of the values: small fixtures
// where each shows, the method's results when nothing is asked, and the
// same bits on every thread count.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "run/copy_groups.hpp"
#include "varscreen/varscreen.hpp"

namespace varscreen {
namespace {

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::bit_cast<std::uint64_t>(a[k]) != std::bit_cast<std::uint64_t>(b[k])) return false;
  }
  return true;
}

const Warning* find_warning(const std::vector<Warning>& warnings, WarningCode code) {
  for (const Warning& w : warnings) {
    if (w.code == code) return &w;
  }
  return nullptr;
}

// n rows of p columns, row-major; column k from make(i, k, engine).
template <class Make>
std::vector<double> table(std::size_t n, std::size_t p, std::uint64_t seed, Make make) {
  std::mt19937_64 engine(seed);
  std::vector<double> values(n * p);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < p; ++k) values[i * p + k] = make(i, k, engine);
  }
  return values;
}

std::vector<double> columns_of(const std::vector<double>& values, std::size_t p,
                               const std::vector<std::size_t>& wanted) {
  std::vector<double> out;
  for (std::size_t i = 0; i < values.size() / p; ++i) {
    for (const std::size_t k : wanted) out.push_back(values[i * p + k]);
  }
  return out;
}

// Four columns of 60 rows: two sharing a structure of 3 groups (0, 1), a
// noise variable in cm (2, standard deviation 10), and column 3, which the
// case makes from column 2.
std::vector<double> with_copy_of_noise(double (*copy)(double)) {
  std::vector<double> values = table(60, 4, 7, [&](std::size_t i, std::size_t k, std::mt19937_64& engine) {
    std::normal_distribution<double> noise(0.0, 1.0);
    const double group = static_cast<double>(i % 3);
    return k < 2 ? 5.0 * group + noise(engine) : 10.0 * noise(engine);
  });
  for (std::size_t i = 0; i < 60; ++i) values[i * 4 + 3] = copy(values[i * 4 + 2]);
  return values;
}

TEST(Copies, ThePairsOfAStoredTwiceVariableAreFoundAndLeftOut) {
  // Noise in cm, stored again in inches to 2 decimals and in whole mm,
  // beside two columns of a shared structure; and a copy a million times
  // larger, one reversed, one off by more than rounding.
  struct Case {
    const char* name;
    double (*copy)(double);
    bool is_copy;
  };
  const Case cases[] = {
      {"inches, 2 decimals", [](double cm) { return std::round(cm / 2.54 * 100.0) / 100.0 + 10.0; }, true},
      {"whole mm", [](double cm) { return std::round(cm * 10.0); }, true},
      {"times 1e6", [](double x) { return x * 1e6; }, true},
      {"reversed", [](double x) { return 3.0 - 2.0 * x; }, true},
      {"rounded to tens (1 - r about 0.04)", [](double x) { return std::round(x / 10.0) * 10.0; }, false},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = with_copy_of_noise(c.copy);
    const auto data = MatrixView::row_major(values, 4);

    // The method screens the copy, and the pair agree almost perfectly.
    const auto method = screen(data, 3);
    ASSERT_TRUE(method) << c.name;
    EXPECT_TRUE(method->copies.empty()) << c.name;
    EXPECT_EQ(method->variables.size(), 4U) << c.name;

    ScreenOptions grouped;
    grouped.group_copies = true;
    const auto result = screen(data, 3, grouped);
    ASSERT_TRUE(result) << c.name << ": " << result.refusal().message;
    const Warning* warning = find_warning(result->warnings, WarningCode::copies_grouped);
    if (!c.is_copy) {
      EXPECT_TRUE(result->copies.empty()) << c.name;
      EXPECT_EQ(warning, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(result->copies.size(), 1U) << c.name;
    EXPECT_EQ(result->copies[0].variable, 3) << c.name;
    EXPECT_EQ(result->copies[0].copy_of, 2) << c.name;
    EXPECT_EQ(result->variables, (std::vector<std::int64_t>{0, 1, 2})) << c.name;
    ASSERT_NE(warning, nullptr) << c.name;
    EXPECT_EQ(warning->variables, (std::vector<std::int64_t>{3})) << c.name;
    EXPECT_EQ(warning->partners, (std::vector<std::int64_t>{2})) << c.name;
    EXPECT_NE(warning->message.find("4 of 3"), std::string::npos) << warning->message;
    // Left out as if it were never there: the bits of the other three
    // screened alone.
    const std::vector<double> three = columns_of(values, 4, {0, 1, 2});
    const auto alone = screen(MatrixView::row_major(three, 3), 3);
    ASSERT_TRUE(alone);
    EXPECT_EQ(result->labels, alone->labels) << c.name;
    EXPECT_TRUE(same_bits(result->agreement, alone->agreement)) << c.name;
    EXPECT_TRUE(same_bits(result->totals, alone->totals)) << c.name;
    EXPECT_EQ(result->kept, alone->kept) << c.name;
  }
}

TEST(Copies, AGroupIsHeadedByItsFirstVariableAndConstantsAreNobodysCopy) {
  // Columns: x (0), a constant (1), x in inches (2), another constant (3),
  // x in mm (4), noise (5). The constants have no correlation at all.
  const std::vector<double> values = table(40, 6, 3, [](std::size_t, std::size_t k, std::mt19937_64& engine) {
    std::normal_distribution<double> noise(0.0, 1.0);
    return k == 1 || k == 3 ? 2.0 : noise(engine);
  });
  std::vector<double> stored = values;
  for (std::size_t i = 0; i < 40; ++i) {
    stored[i * 6 + 2] = stored[i * 6] / 2.54;
    stored[i * 6 + 4] = stored[i * 6] * 10.0;
  }
  ScreenOptions options;
  options.group_copies = true;
  const auto result = screen(MatrixView::row_major(stored, 6), 2, options);
  ASSERT_TRUE(result) << result.refusal().message;
  ASSERT_EQ(result->copies.size(), 2U);
  EXPECT_EQ(result->copies[0].variable, 2);
  EXPECT_EQ(result->copies[0].copy_of, 0);
  EXPECT_EQ(result->copies[1].variable, 4);
  EXPECT_EQ(result->copies[1].copy_of, 0);
  EXPECT_EQ(result->variables, (std::vector<std::int64_t>{0, 1, 3, 5}));
}

TEST(Copies, TheCorrelationIsClampedAndTheToleranceIsChecked) {
  // Three values against a tenth of them plus 10, and against minus a
  // tenth: correlations that round to 1 + 2^-52 and -1 - 2^-52 before the
  // clamp.
  const std::vector<double> x = {-0.7317921292330372, 0.8868231437315508, -1.826895341633239};
  for (const double slope : {0.1, -0.1}) {
    std::vector<double> y;
    for (const double v : x) y.push_back(slope * v + 10.0);
    EXPECT_EQ(pearson_correlation(x.data(), y.data(), x.size()), slope > 0 ? 1.0 : -1.0) << slope;
  }

  const std::vector<double> values = table(10, 2, 1, [](std::size_t i, std::size_t k, std::mt19937_64&) {
    return static_cast<double>(i * (k + 1));
  });
  for (const double tolerance : {-1e-9, 1.0, std::numeric_limits<double>::quiet_NaN()}) {
    ScreenOptions options;
    options.group_copies = true;
    options.copy_tolerance = tolerance;
    const auto refused = screen(MatrixView::row_major(values, 2), 2, options);
    ASSERT_FALSE(refused) << tolerance;
    EXPECT_EQ(refused.refusal().code, RefusalCode::invalid_argument) << tolerance;
  }
}

TEST(Copies, IdenticalPartitionsOfOtherValuesAreNamedOnlyWhenCopiesAreGrouped) {
  // Columns 0 and 1: three groups far apart, within-group noise of their
  // own, so the same partition from values that are no copies; column 2
  // noise.
  const std::vector<double> values =
      table(30, 3, 5, [](std::size_t i, std::size_t k, std::mt19937_64& engine) {
        std::normal_distribution<double> noise(0.0, 1.0);
        const double group = static_cast<double>(i % 3);
        return k < 2 ? 100.0 * group + noise(engine) : noise(engine);
      });
  const auto data = MatrixView::row_major(values, 3);
  const auto method = screen(data, 3);
  ASSERT_TRUE(method);
  ASSERT_EQ(method->agreement_of(0, 1), 1.0);  // the fixture's premise
  EXPECT_EQ(find_warning(method->warnings, WarningCode::identical_partitions), nullptr);

  ScreenOptions options;
  options.group_copies = true;
  const auto grouped = screen(data, 3, options);
  ASSERT_TRUE(grouped);
  EXPECT_TRUE(grouped->copies.empty());
  const Warning* warning = find_warning(grouped->warnings, WarningCode::identical_partitions);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->variables, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(warning->partners, (std::vector<std::int64_t>{1}));
  EXPECT_NE(warning->message.find("group the objects identically"), std::string::npos) << warning->message;
}

// Two constant columns beside a structure: with the method's defaults their
// agreement is 0/0 and both totals NaN, and that shows in the results; left
// out, they leave the others' bits as if they were never there.
TEST(DegenerateVariables, TwoConstantColumnsShowTheirNaNTotalsOrAreLeftOut) {
  const std::vector<double> values =
      table(30, 5, 9, [](std::size_t i, std::size_t k, std::mt19937_64& engine) {
        std::normal_distribution<double> noise(0.0, 1.0);
        if (k == 1 || k == 3) return 7.0;
        return k < 4 ? 6.0 * static_cast<double>(i % 2) + noise(engine) : noise(engine);
      });
  const auto data = MatrixView::row_major(values, 5);
  const auto method = screen(data, 2);
  ASSERT_TRUE(method);
  EXPECT_TRUE(std::isnan(method->totals[1]));
  EXPECT_TRUE(std::isnan(method->totals[3]));
  EXPECT_TRUE(std::isnan(method->agreement_of(1, 3)));
  EXPECT_FALSE(std::isnan(method->totals[0]));
  ASSERT_NE(find_warning(method->warnings, WarningCode::nan_agreements), nullptr);
  EXPECT_EQ(find_warning(method->warnings, WarningCode::constant_variables)->variables,
            (std::vector<std::int64_t>{1, 3}));

  ScreenOptions options;
  options.drop_constant_variables = true;
  const auto dropped = screen(data, 2, options);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->variables, (std::vector<std::int64_t>{0, 2, 4}));
  for (const double total : dropped->totals) EXPECT_FALSE(std::isnan(total));
  EXPECT_EQ(find_warning(dropped->warnings, WarningCode::nan_agreements), nullptr);
}

// Normal values of three groups on two columns, noise on two, scaled by
// `factor`.
std::vector<double> simulated(double factor) {
  return table(90, 4, 11, [&](std::size_t i, std::size_t k, std::mt19937_64& engine) {
    std::normal_distribution<double> noise(0.0, 1.0);
    const double group = static_cast<double>(i % 3);
    return factor * ((k < 2 ? 3.0 * group : 0.0) + noise(engine));
  });
}

// Data x 1e-4 and x 1e154: the units decide the labels, the warnings say
// so, and scale gives the labels of the ordinary scale. (Data x 1e5 and
// x 1e150 give the ordinary labels and no warning.)
TEST(Scale, TheWarningsNameTheUnitsThatDecideAndScaleRemovesTheirEffect) {
  const std::vector<double> ordinary = simulated(1.0);
  const auto reference = screen(MatrixView::row_major(ordinary, 4), 3);
  ASSERT_TRUE(reference);
  for (const WarningCode code :
       {WarningCode::small_values, WarningCode::margin_decided_objects, WarningCode::large_values}) {
    EXPECT_EQ(find_warning(reference->warnings, code), nullptr) << static_cast<int>(code);
  }
  struct Case {
    const char* name;
    double factor;
    WarningCode code;
  };
  const Case cases[] = {
      {"x 1e-4", 1e-4, WarningCode::small_values},
      {"x 1e154", 1e154, WarningCode::large_values},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = simulated(c.factor);
    const auto data = MatrixView::row_major(values, 4);
    const auto raw = screen(data, 3);
    ASSERT_TRUE(raw) << c.name;
    const Warning* warning = find_warning(raw->warnings, c.code);
    ASSERT_NE(warning, nullptr) << c.name;
    EXPECT_EQ(warning->variables, (std::vector<std::int64_t>{0, 1, 2, 3})) << c.name;
    // The units decided: the labels are not those of the ordinary scale.
    EXPECT_NE(raw->labels, reference->labels) << c.name;

    ScreenOptions options;
    options.scale = true;
    const auto scaled = screen(data, 3, options);
    ASSERT_TRUE(scaled) << c.name;
    EXPECT_EQ(find_warning(scaled->warnings, c.code), nullptr) << c.name;
    EXPECT_EQ(scaled->labels, reference->labels) << c.name;
  }
}

TEST(Scale, StandardiseIsTheSampleStandardisationAndLeavesDegenerateValues) {
  std::vector<double> values = {1.0, 2.0, 3.0, 6.0};
  standardise(values);
  // mean 3, sum of squared deviations 14, s = sqrt(14 / 3)
  const double s = std::sqrt(14.0 / 3.0);
  EXPECT_EQ(values, (std::vector<double>{-2.0 / s, -1.0 / s, 0.0, 3.0 / s}));
  // Values whose squares overflow, or vanish, give the same standardised
  // values as the ordinary ones, to rounding.
  for (const double factor : {1e200, 1e-200, 1e307}) {
    std::vector<double> large = {factor, 2.0 * factor, 3.0 * factor, 6.0 * factor};
    standardise(large);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(large[i], values[i], 1e-14) << factor << " " << i;
  }
  for (std::vector<double> left : {std::vector<double>{4.0, 4.0, 4.0}, std::vector<double>{5.0},
                                   std::vector<double>{1.0, std::nan(""), 2.0}}) {
    const std::vector<double> before = left;
    standardise(left);
    EXPECT_TRUE(same_bits(left, before));
  }
}

TEST(CopiesAndScale, EveryThreadCountGivesTheSameBits) {
  std::vector<double> values = simulated(1.0);
  for (std::size_t i = 0; i < 90; ++i) values[i * 4 + 3] = values[i * 4 + 1] * 2.54;
  ScreenOptions options;
  options.group_copies = true;
  options.scale = true;
  options.drop_constant_variables = true;
  options.threads = 1;
  const auto one = screen(MatrixView::row_major(values, 4), 3, options);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->copies.size(), 1U);
  for (const int threads : {2, 3, 0}) {
    options.threads = threads;
    const auto many = screen(MatrixView::row_major(values, 4), 3, options);
    ASSERT_TRUE(many) << threads;
    EXPECT_EQ(many->variables, one->variables) << threads;
    EXPECT_EQ(many->labels, one->labels) << threads;
    EXPECT_TRUE(same_bits(many->agreement, one->agreement)) << threads;
    EXPECT_TRUE(same_bits(many->totals, one->totals)) << threads;
    ASSERT_EQ(many->copies.size(), 1U) << threads;
    EXPECT_EQ(many->copies[0].variable, one->copies[0].variable) << threads;
    EXPECT_EQ(many->warnings.size(), one->warnings.size()) << threads;
  }
}

}  // namespace
}  // namespace varscreen
