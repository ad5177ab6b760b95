// The library against the batch program's screening: with the method's
// working objects and at most 20 variables every label, agreement, total,
// rank and kept mark has the same bits, on generated data sets of every
// finite kind (including above 500 objects, where the draw applies) and
// on the shipped examples.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "io/list_reader.hpp"
#include "run/screening.hpp"
#include "varscreen/varscreen.hpp"

namespace varscreen {
namespace {

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Compares a library result with the batch program's screening of the same
// rows; `where` names the case in failures.
void expect_batch_bits(const Header& header, const InputMatrix& input, const ScreenResult& library,
                       const std::string& where) {
  const auto batch = screen(header, input);
  const auto p = static_cast<std::size_t>(header.nvar);
  ASSERT_EQ(library.objects(), static_cast<std::size_t>(batch->working_objects)) << where;
  ASSERT_EQ(library.variable_count(), p) << where;
  for (std::size_t i = 0; i < library.objects(); ++i) {
    ASSERT_EQ(library.working_rows[i] + 1, batch->input_object(static_cast<int>(i) + 1)) << where;
    for (std::size_t k = 0; k < p; ++k)
      ASSERT_EQ(library.label(i, k), batch->labels(static_cast<int>(i) + 1, static_cast<int>(k) + 1))
          << where;
  }
  for (std::size_t q = 0; q < p; ++q) {
    EXPECT_TRUE(std::isnan(library.agreement_of(q, q))) << where;
    for (std::size_t r = 0; r < p; ++r) {
      if (r == q) continue;
      ASSERT_TRUE(same_bits(library.agreement_of(q, r),
                            batch->agreement(static_cast<int>(q) + 1, static_cast<int>(r) + 1)))
          << where << " pair " << q << ' ' << r;
    }
    ASSERT_TRUE(same_bits(library.totals[q], batch->totals(static_cast<int>(q) + 1))) << where;
  }
  for (std::size_t rank = 0; rank < p; ++rank) {
    ASSERT_EQ(library.ranking[rank].variable + 1, batch->ranking.order(static_cast<int>(rank) + 1)) << where;
    ASSERT_TRUE(same_bits(library.ranking[rank].total, batch->ranking.topri(static_cast<int>(rank) + 1)))
        << where;
  }
  ASSERT_EQ(library.kept.size(), static_cast<std::size_t>(batch->kept_count)) << where;
  for (std::size_t rank = 0; rank < library.kept.size(); ++rank)
    EXPECT_EQ(library.kept[rank], library.ranking[rank].variable) << where;
  for (std::size_t k = 0; k < p; ++k) {
    const bool kept = std::find(library.kept.begin(), library.kept.end(), static_cast<std::int64_t>(k)) !=
                      library.kept.end();
    EXPECT_EQ(kept ? 1.0 : 0.0, batch->kept(static_cast<int>(k) + 1)) << where;
  }
}

// The rows of `input` as the library sees them, row-major.
std::vector<double> row_major_copy(const Header& header, const InputMatrix& input) {
  std::vector<double> values;
  for (int i = 1; i <= header.nobj; ++i)
    for (int j = 1; j <= header.nvar; ++j) values.push_back(input(i, j));
  return values;
}

enum class Kind { Continuous, Likert, Binary, WideRange };

double value(Kind kind, std::mt19937_64& engine) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  switch (kind) {
    case Kind::Continuous:
      return unit(engine) * 20.0 - 5.0;
    case Kind::Likert:
      return static_cast<double>(1 + engine() % 5);
    case Kind::Binary:
      return static_cast<double>(engine() % 2);
    case Kind::WideRange: {
      // Huge, tiny and negative values side by side: the cost sums lose
      // their last bits, so every order of addition shows.
      const double u = unit(engine);
      if (u < 0.1) return 1.0e150 * unit(engine);
      if (u < 0.2) return -3.0e7 * unit(engine);
      if (u < 0.3) return 1.0e-300 * unit(engine);
      return static_cast<double>(engine() % 3) - 1.0;
    }
  }
  return 0.0;
}

TEST(ScreenerBatchEquality, GeneratedDataSetsOfEveryKind) {
  std::mt19937_64 engine(20261216);
  auto input = std::make_unique<InputMatrix>();
  Screener screener;
  const Kind kinds[] = {Kind::Continuous, Kind::Likert, Kind::Binary, Kind::WideRange};
  for (int round = 0; round < 80; ++round) {
    const Kind kind = kinds[round % 4];
    Header header;
    // Every eighth set is above 500 objects and takes the draw; some small
    // ones ask for as many clusters as objects, or more.
    header.nobj =
        round % 8 == 7 ? 501 + static_cast<int>(engine() % 3000) : 2 + static_cast<int>(engine() % 90);
    header.nvar = 1 + static_cast<int>(engine() % 20);
    header.ncl = 1 + static_cast<int>(engine() % 20);
    for (int i = 1; i <= header.nobj; ++i)
      for (int j = 1; j <= header.nvar; ++j) (*input)(i, j) = value(kind, engine);

    const std::vector<double> values = row_major_copy(header, *input);
    ScreenOptions options;
    options.threads = 1 + round % 3;
    // The chance level stays on: it must leave the method's fields as they
    // are. The stability is not tested here.
    options.stability_resamples = 0;
    const auto library = screener.screen(MatrixView::row_major(values, static_cast<std::size_t>(header.nvar)),
                                         header.ncl, options);
    ASSERT_TRUE(library) << library.refusal().message;
    expect_batch_bits(header, *input, *library, "round " + std::to_string(round));
  }
}

std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::filesystem::path(VARSCREEN_SOURCE_DIR) / relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScreenerBatchEquality, ShippedExamples) {
  for (const std::string name : {"demo", "large"}) {
    const std::string bytes = read_source_file("examples/" + name + "/CLUSDAT");
    ListReader reader(bytes, 1, "CLUSDAT");
    const Header header = reader.read_header();
    auto input = std::make_unique<InputMatrix>();
    reader.read_matrix(header, *input);

    const std::vector<double> values = row_major_copy(header, *input);
    ScreenOptions options;
    options.stability_resamples = 0;
    const auto library = varscreen::screen(
        MatrixView::row_major(values, static_cast<std::size_t>(header.nvar)), header.ncl, options);
    ASSERT_TRUE(library) << library.refusal().message;
    expect_batch_bits(header, *input, *library, name);
    // The large example has more than 500 objects: the result says so.
    const bool drawn = std::any_of(library->warnings.begin(), library->warnings.end(),
                                   [](const Warning& w) { return w.code == WarningCode::subsample_drawn; });
    EXPECT_EQ(drawn, header.nobj > 500) << name;
  }
}

}  // namespace
}  // namespace varscreen
