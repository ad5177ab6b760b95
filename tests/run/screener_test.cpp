// The public calls: refusals and warnings on small tables, the same bits
// from every layout and stride and on every thread count, cancellation,
// and the separate steps composing to the whole screening.

#include "varscreen/screener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/case_count.hpp"

namespace varscreen {
namespace {

// Stands for a missing value in the tables below. A row holding it is refused with
// non_finite_value, or left out when drop_incomplete_rows is set.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Treated like NaN by the calls: refused, or its row dropped. One refusal case stores it negated,
// because the message has to show the sign, "-infinity".
constexpr double kInf = std::numeric_limits<double>::infinity();

// The stability's 100 screenings of halves are tested in
// chance_level_test; here they would only add time.
ScreenOptions without_stability() {
  ScreenOptions options;
  options.stability_resamples = 0;
  return options;
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Needed in place of the vectors' own ==, which would fail on equal agreement matrices because
// their diagonal is NaN. The sizes are compared first, so the loop cannot index past the shorter
// vector.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!same_bits(a[k], b[k])) return false;
  return true;
}

// Compares the fields of the method itself, doubles by their bits. Warnings, chance level and
// stability are left to the tests that need them. `where` names the caller's case in a failure
// message.
void expect_same_result(const ScreenResult& a, const ScreenResult& b, const std::string& where) {
  EXPECT_EQ(a.working_rows, b.working_rows) << where;
  EXPECT_EQ(a.variables, b.variables) << where;
  EXPECT_EQ(a.labels, b.labels) << where;
  EXPECT_TRUE(same_bits(a.agreement, b.agreement)) << where;
  EXPECT_TRUE(same_bits(a.totals, b.totals)) << where;
  // An ASSERT, since the loop below indexes both rankings by the size of the first. It returns
  // from this helper only; the calling test goes on.
  ASSERT_EQ(a.ranking.size(), b.ranking.size()) << where;
  for (std::size_t k = 0; k < a.ranking.size(); ++k) {
    EXPECT_EQ(a.ranking[k].variable, b.ranking[k].variable) << where;
    EXPECT_TRUE(same_bits(a.ranking[k].total, b.ranking[k].total)) << where;
  }
  EXPECT_EQ(a.kept, b.kept) << where;
  EXPECT_TRUE(same_bits(a.largest_drop, b.largest_drop)) << where;
}

// n x p values, row-major, in planted groups so that the ranking has
// structure.
std::vector<double> planted_data(std::size_t n, std::size_t p, std::uint64_t seed) {
  // The same seed and sizes give the same table throughout a run. Another standard library may
  // draw other normal values from the engine, so the tests compare results with each other and not
  // with stored numbers.
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> values(n * p);
  for (std::size_t i = 0; i < n; ++i) {
    const double group = static_cast<double>(i % 3);
    // Even columns carry the group, centred at 0, 4 and 8 for rows 0, 1 and 2 and so on in turn;
    // odd columns are noise alone. Even columns therefore agree with one another far more than
    // with odd ones.
    for (std::size_t k = 0; k < p; ++k) values[i * p + k] = (k % 2 == 0 ? 4.0 * group : 0.0) + noise(engine);
  }
  return values;
}

// The same values column-major, each column `stride` apart.
std::vector<double> column_major_copy(const std::vector<double>& rows, std::size_t n, std::size_t p,
                                      std::size_t stride) {
  // The stride must be at least n, or columns would overwrite each other. Cells between the end of
  // a column and the next keep -1.0e300, so a read that ignored the stride would bring in a huge
  // value and change the result.
  std::vector<double> columns(stride * p, -1.0e300);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < p; ++k) columns[k * stride + i] = rows[i * p + k];
  return columns;
}

// True when some warning has both the code and the text; a warning of the right code with other
// text does not end the search.
bool has_warning(const std::vector<Warning>& warnings, WarningCode code, const std::string& text = "") {
  for (const Warning& w : warnings)
    if (w.code == code && w.message.find(text) != std::string::npos) return true;
  return false;
}

// The warning of this code, or an empty one of another code when none.
Warning warning_of(const std::vector<Warning>& warnings, WarningCode code) {
  for (const Warning& w : warnings)
    if (w.code == code) return w;
  Warning none;
  none.code = code == WarningCode::all_totals_nan ? WarningCode::nan_agreements : WarningCode::all_totals_nan;
  return none;
}

// A warning's default text is for people: it names no option of the C++
// interface and never counts from 0.
void expect_neutral_text(const std::vector<Warning>& warnings, const std::string& where) {
  for (const Warning& w : warnings) {
    // Applies to warnings alone. Refusal messages do say "counted from 0" and are checked for that
    // in the refusal cases.
    for (const char* word : {"WorkingObjects", "drop_", "from 0", "::"})
      EXPECT_EQ(w.message.find(word), std::string::npos) << where << ": " << w.message;
  }
}

// One row more than WorkingObjects::all takes: over a hundred million rows,
// gigabytes that the sanitizers and the emulator are spared (the refusal
// is the same comparison on every build).
TEST(Screener, RefusesMoreWorkingObjectsThanItsLimit) {
  if (test_support::reduced_cases()) GTEST_SKIP() << "past the limit takes gigabytes";
  const std::size_t too_many = limits().max_working_objects + 1;
  // Two columns of doubles take 16 bytes a row, which is where the gigabytes come from.
  std::vector<double> rows(too_many * 2);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<double>(i % 7);
  ScreenOptions all_rows = without_stability();
  all_rows.working_objects = WorkingObjects::all;
  const auto refused = varscreen::screen(MatrixView::row_major(rows, 2), 2, all_rows);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.refusal().code, RefusalCode::too_large);
  // The whole message is compared here, not a part of it: it must give both the number found and
  // the largest number allowed, which is one less.
  EXPECT_EQ(refused.refusal().message, std::to_string(too_many) +
                                           " working objects when every object is one; at most " +
                                           std::to_string(too_many - 1) + " are allowed");
  // The method's rule draws from the same rows instead.
  ScreenOptions method = without_stability();
  method.chance_level = false;
  const auto drawn = varscreen::screen(MatrixView::row_major(rows, 2), 2, method);
  ASSERT_TRUE(drawn) << drawn.refusal().message;
  // The default rule works on a draw of 100 rows, so the limit on working objects is not reached
  // however long the table is.
  EXPECT_EQ(drawn->objects(), 100U);
}

// Runs a table of bad calls through screen() and then through cluster(), which must refuse with
// the same code. Where a single cell is at fault, the refusal also carries its row and column,
// counted from 0.
TEST(Screener, RefusesEachKindOfBadCall) {
  const std::vector<double> twelve(12, 1.0);
  std::vector<double> with_nan = planted_data(6, 3, 1);
  // Row 3, column 2 of a row-major table of 3 columns, that is element 11. The column-major copy
  // made below has to be refused with the same row and column, not with its position in memory.
  with_nan[3 * 3 + 2] = kNaN;
  std::vector<double> with_inf = planted_data(6, 3, 1);
  with_inf[4 * 3 + 0] = -kInf;
  const std::vector<double> with_nan_columns = column_major_copy(with_nan, 6, 3, 6);
  const std::vector<double> rows_600 = planted_data(600, 2, 2);
  // Rows (1, NaN), (2, 3) and (infinity, 4): only the middle one is complete, so dropping the
  // others leaves one object, fewer than the two required.
  const std::vector<double> three_rows_two_incomplete = {1.0, kNaN, 2.0, 3.0, kInf, 4.0};
  // Viewed as a single row, this table also has too few objects. Expecting too_large for it fixes
  // the order of the two checks: the number of variables comes first.
  const std::vector<double> one_wide_row(limits().max_variables + 1, 1.0);
  // Already set before the calls, so the cancelled case does not depend on timing. The options
  // hold its address, so it has to outlive them.
  std::atomic<bool> cancelled{true};

  struct Case {
    const char* name;
    MatrixView data;
    std::int32_t clusters;
    ScreenOptions options = without_stability();
    RefusalCode code;
    const char* message;  // a part of the message
    // The value -1 in row and column means that the refusal points at no single cell. The NaN and
    // infinity cases override it.
    std::int64_t row = -1;
    std::int64_t column = -1;
  };
  ScreenOptions drop_incomplete = without_stability();
  drop_incomplete.drop_incomplete_rows = true;
  ScreenOptions negative_threads = without_stability();
  negative_threads.threads = -1;
  ScreenOptions cancel = without_stability();
  cancel.cancel = &cancelled;
  // The stride cases follow from the last element reached. Four rows of 3 with stride 3 need 3 x 3
  // + 3 = 12 values and get 10; three columns of 4 with stride 5 need 2 x 5 + 4 = 14 and get 12.
  // Ten values also leave a remainder when divided into rows of 3 or columns of 4.
  const Case cases[] = {
      {"default view", MatrixView{}, 2, {}, RefusalCode::empty_input, "0 rows, 0 columns"},
      {"no values", MatrixView::row_major({}, 3), 2, {}, RefusalCode::empty_input, "0 rows, 3 columns"},
      {"no columns", MatrixView::column_major(twelve, 4, 0, 4), 2, {}, RefusalCode::empty_input, "0 columns"},
      {"ragged rows",
       MatrixView::row_major(std::span(twelve).first(10), 3),
       2,
       {},
       RefusalCode::ragged_input,
       "the data hold 10 values: not a whole number of rows of 3"},
      {"ragged columns",
       MatrixView::column_major(std::span(twelve).first(10), 4),
       2,
       {},
       RefusalCode::ragged_input,
       "not a whole number of columns of 4"},
      {"overlapping rows",
       MatrixView::row_major(twelve, 4, 3, 2),
       2,
       {},
       RefusalCode::ragged_input,
       "the row stride 2 is less than the 3 values of a row"},
      {"rows past the data",
       MatrixView::row_major(std::span(twelve).first(10), 4, 3, 3),
       2,
       {},
       RefusalCode::ragged_input,
       "4 rows by 3 columns with row stride 3 reach past the 10 values"},
      {"columns past the data",
       MatrixView::column_major(twelve, 4, 3, 5),
       2,
       {},
       RefusalCode::ragged_input,
       "column stride 5 reach past the 12 values"},
      {"one object",
       MatrixView::row_major(std::span(twelve).first(3), 3),
       2,
       {},
       RefusalCode::too_few_objects,
       "1 object; at least 2"},
      {"one complete row", MatrixView::row_major(three_rows_two_incomplete, 2), 2, drop_incomplete,
       RefusalCode::too_few_objects, "1 of the 3 rows are complete"},
      {"no clusters",
       MatrixView::row_major(twelve, 3),
       0,
       {},
       RefusalCode::clusters_out_of_range,
       "0 clusters asked; from 1 to 20"},
      {"21 clusters",
       MatrixView::row_major(twelve, 3),
       21,
       {},
       RefusalCode::clusters_out_of_range,
       "21 clusters"},
      {"negative clusters",
       MatrixView::row_major(twelve, 3),
       -5,
       {},
       RefusalCode::clusters_out_of_range,
       "-5 clusters"},
      {"NaN",
       MatrixView::row_major(with_nan, 3),
       2,
       {},
       RefusalCode::non_finite_value,
       "row 3, column 2 (counted from 0) holds NaN",
       3,
       2},
      {"NaN column-major",
       MatrixView::column_major(with_nan_columns, 6),
       2,
       {},
       RefusalCode::non_finite_value,
       "row 3, column 2 (counted from 0) holds NaN",
       3,
       2},
      {"infinity",
       MatrixView::row_major(with_inf, 3),
       2,
       {},
       RefusalCode::non_finite_value,
       "row 4, column 0 (counted from 0) holds -infinity",
       4,
       0},
      {"too many variables",
       MatrixView::column_major(one_wide_row, 1),
       2,
       {},
       RefusalCode::too_large,
       "1000001 variables; at most 1000000"},
      {"negative threads", MatrixView::row_major(twelve, 3), 2, negative_threads,
       RefusalCode::invalid_argument, "-1 threads"},
      {"cancelled", MatrixView::row_major(rows_600, 2), 2, cancel, RefusalCode::cancelled, "cancelled"},
  };
  // One Screener serves all the cases, so from the second call on it has just refused another one,
  // and that must not affect the next answer.
  Screener screener;
  for (const Case& c : cases) {
    const auto outcome = screener.screen(c.data, c.clusters, c.options);
    // Has to stop the test rather than just record a failure: refusal() on an accepted outcome
    // ends the program.
    ASSERT_FALSE(outcome) << c.name;
    EXPECT_EQ(outcome.refusal().code, c.code) << c.name << ": " << outcome.refusal().message;
    EXPECT_NE(outcome.refusal().message.find(c.message), std::string::npos)
        << c.name << ": " << outcome.refusal().message;
    EXPECT_EQ(outcome.refusal().row, c.row) << c.name;
    EXPECT_EQ(outcome.refusal().column, c.column) << c.name;
    // The first step alone refuses the same way.
    const auto partitions = screener.cluster(c.data, c.clusters, c.options);
    ASSERT_FALSE(partitions) << c.name;
    EXPECT_EQ(partitions.refusal().code, c.code) << c.name;
  }
}

// The accepting side of the limits whose far side the refusal cases take: 1 and 20 clusters
// against 0 and 21, and two objects against one.
TEST(Screener, AcceptsTheEdgesOfTheLimits) {
  const std::vector<double> values = planted_data(30, 3, 3);
  for (const std::int32_t clusters : {1, 20}) {
    const auto outcome = varscreen::screen(MatrixView::row_major(values, 3), clusters, without_stability());
    ASSERT_TRUE(outcome) << clusters << ": " << outcome.refusal().message;
    EXPECT_EQ(outcome->clusters, clusters);
    for (const std::int32_t label : outcome->labels) {
      // Labels count from 1 up to the number of clusters asked, unlike rows and variables, which
      // count from 0.
      EXPECT_GE(label, 1);
      EXPECT_LE(label, clusters);
    }
  }
  // Two objects and 500 under WorkingObjects::all.
  ScreenOptions all_rows = without_stability();
  all_rows.working_objects = WorkingObjects::all;
  const std::vector<double> rows_500 = planted_data(500, 2, 4);
  const auto whole = varscreen::screen(MatrixView::row_major(rows_500, 2), 3, all_rows);
  ASSERT_TRUE(whole) << whole.refusal().message;
  // The default rule would have drawn 100 of these rows, so 500 shows that the option was
  // followed.
  EXPECT_EQ(whole->objects(), 500u);
  const auto two =
      varscreen::screen(MatrixView::row_major(std::span(rows_500).first(4), 2), 1, without_stability());
  ASSERT_TRUE(two) << two.refusal().message;
  EXPECT_EQ(two->objects(), 2u);
}

// Screens a small table with a constant and a two-valued column, then a table of constant columns
// only, then the first table again with constants dropped. Data of this kind are accepted; what is
// odd about them has to appear in the warnings.
TEST(Screener, WarnsAboutDegenerateData) {
  // Column 1 is constant; column 2 takes two values only; columns 0 and 3
  // share a grouping.
  const std::vector<double> values = {
      0.0, 5.0, 0.0, 10.0,  //
      0.2, 5.0, 1.0, 10.1,  //
      4.0, 5.0, 0.0, 20.0,  //
      4.1, 5.0, 1.0, 20.3,  //
      8.0, 5.0, 0.0, 30.0,  //
      8.2, 5.0, 1.0, 30.2,  //
  };
  const auto data = MatrixView::row_major(values, 4);

  const auto kept = varscreen::screen(data, 3, without_stability());
  ASSERT_TRUE(kept) << kept.refusal().message;
  const Warning constant = warning_of(kept->warnings, WarningCode::constant_variables);
  ASSERT_EQ(constant.code, WarningCode::constant_variables);
  // The fields count from 0 and the text from 1, so variable 1 here is "column 2" in the message.
  // Code that reads warnings should use the fields.
  EXPECT_EQ(constant.variables, (std::vector<std::int64_t>{1}));
  EXPECT_NE(constant.message.find("column 2 (counted from 1)"), std::string::npos) << constant.message;
  const Warning fewer = warning_of(kept->warnings, WarningCode::fewer_clusters_formed);
  ASSERT_EQ(fewer.code, WarningCode::fewer_clusters_formed);
  // Column 2 holds only 0 and 1, so it can form two of the three clusters asked. The constant
  // column forms fewer still but is expected under its own warning alone, not in this list.
  EXPECT_EQ(fewer.variables, (std::vector<std::int64_t>{2}));
  // Runs parallel to `variables`: entry k is the number of clusters formed by variable k of that
  // list. The text "3: 2" below is the same pair, with the column counted from 1.
  EXPECT_EQ(fewer.formed, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(fewer.asked, 3);
  EXPECT_NE(fewer.message.find("3: 2"), std::string::npos) << fewer.message;
  EXPECT_FALSE(has_warning(kept->warnings, WarningCode::subsample_drawn));
  expect_neutral_text(kept->warnings, "kept");
  // One cluster against any other partition: an index of exactly 0.
  for (std::size_t r = 0; r < 4; ++r) {
    // Variable 1 against itself is skipped because the diagonal is NaN.
    if (r != 1) {
      // Bits of zero mean +0.0; -0.0 would fail. With 6 objects, one cluster joins all 15 pairs
      // and three clusters of two join 3. Chance expects 15 x 3 / 15 = 3 shared pairs and 3 are
      // found, so the numerator is exactly 0.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(kept->agreement_of(1, r)), 0u) << r;
    }
  }
  EXPECT_FALSE(has_warning(kept->warnings, WarningCode::nan_agreements));

  // Two constant variables: their agreement is 0/0, and both totals NaN.
  const std::vector<double> two_constant = {1.0, 2.0, 1.0, 2.0, 1.0, 2.0};
  const auto both = varscreen::screen(MatrixView::row_major(two_constant, 2), 2, without_stability());
  ASSERT_TRUE(both) << both.refusal().message;
  EXPECT_TRUE(
      has_warning(both->warnings, WarningCode::constant_variables, "columns 1 and 2 (counted from 1)"));
  EXPECT_EQ(warning_of(both->warnings, WarningCode::constant_variables).variables,
            (std::vector<std::int64_t>{0, 1}));
  const Warning nan = warning_of(both->warnings, WarningCode::nan_agreements);
  EXPECT_NE(nan.message.find("1 of the 1 agreements"), std::string::npos) << nan.message;
  // Two variables make one pair, and that pair is the NaN one. Pairs are counted once, not once
  // for each half of the symmetric matrix.
  EXPECT_EQ(nan.pairs, 1);
  EXPECT_EQ(nan.all_pairs, 1);
  expect_neutral_text(both->warnings, "both");
  EXPECT_TRUE(has_warning(both->warnings, WarningCode::all_totals_nan));
  // With no total to compare there is no gap to call small, so all_totals_nan has to come without
  // this warning, and nothing is kept.
  EXPECT_FALSE(has_warning(both->warnings, WarningCode::small_largest_gap));
  EXPECT_TRUE(std::isnan(both->agreement_of(0, 1)));
  EXPECT_TRUE(both->kept.empty());

  ScreenOptions drop = without_stability();
  drop.drop_constant_variables = true;
  const auto dropped = varscreen::screen(data, 3, drop);
  ASSERT_TRUE(dropped) << dropped.refusal().message;
  EXPECT_TRUE(has_warning(dropped->warnings, WarningCode::constant_variables_dropped, "column 2 (counted"));
  EXPECT_EQ(warning_of(dropped->warnings, WarningCode::constant_variables_dropped).variables,
            (std::vector<std::int64_t>{1}));
  // The variables left keep their numbers from the caller's table, so 1 is missing from the list
  // and nothing is renumbered.
  EXPECT_EQ(dropped->variables, (std::vector<std::int64_t>{0, 2, 3}));
  // The same bits as screening the three other columns alone.
  std::vector<double> without;
  // Builds the table a caller would have without the constant column. Its columns are numbered 0
  // to 2, while the dropped screening lists 0, 2 and 3.
  for (std::size_t i = 0; i < 6; ++i)
    for (const std::size_t k : {0, 2, 3}) without.push_back(values[i * 4 + k]);
  const auto alone = varscreen::screen(MatrixView::row_major(without, 3), 3, without_stability());
  ASSERT_TRUE(alone);
  EXPECT_EQ(dropped->labels, alone->labels);
  EXPECT_TRUE(same_bits(dropped->agreement, alone->agreement));
  EXPECT_TRUE(same_bits(dropped->totals, alone->totals));
  // Equal although the two tables number their columns differently, because kept holds positions
  // among the screened variables: the last column is 2 here, and variables[2] gives its number 3
  // in the whole table.
  EXPECT_EQ(dropped->kept, alone->kept);
}

// Each case provokes one warning and checks its text and its fields. Asking as many clusters as
// there are objects, or more, is among them: it is warned about, not refused.
TEST(Screener, WarnsAboutTheWorkingObjectsAndTheCut) {
  struct Case {
    const char* name;
    std::vector<double> values;  // two columns
    std::int32_t clusters;
    bool drop_incomplete;
    WarningCode code;
    const char* message;
    Warning fields;  // the fields the warning must carry (code and message aside)
  };
  std::vector<double> gapped = planted_data(8, 2, 5);
  // Rows 2 and 5 are spoiled, one by a NaN and one by an infinity, and six of the eight stay
  // complete. The warning's rows are {2, 5}, its text says 3 and 6.
  gapped[2 * 2 + 1] = kNaN;
  gapped[5 * 2 + 0] = kInf;
  std::vector<double> same_grouping;  // both columns the same: totals tie
  // Both columns separate the first three rows from the last three, so their agreement is 1 and
  // both totals are 1. The only drop is 0, which is below 1.0e-4.
  for (int i = 0; i < 6; ++i) {
    same_grouping.push_back(i < 3 ? 0.0 : 1.0);
    same_grouping.push_back(i < 3 ? 7.0 : 9.0);
  }
  // Fills just the four fields the cases differ in; the rest keep their defaults. A warning that
  // does not use a field must leave it at 0 or empty, which is why the unused ones are passed as
  // such.
  const auto fields = [](std::int64_t objects, std::int64_t drawn, std::int32_t asked,
                         std::vector<std::int64_t> rows) {
    Warning w;
    w.objects = objects;
    w.drawn = drawn;
    w.asked = asked;
    w.rows = std::move(rows);
    return w;
  };
  const Case cases[] = {
      {"draw", planted_data(600, 2, 6), 3, false, WarningCode::subsample_drawn,
       "fixed draw of 100 of the 600", fields(600, 100, 0, {})},
      {"clusters at objects", planted_data(4, 2, 7), 4, false, WarningCode::clusters_not_below_objects,
       "4 clusters asked of 4 working objects", fields(4, 0, 4, {})},
      {"clusters beyond objects", planted_data(3, 2, 7), 5, false, WarningCode::clusters_not_below_objects,
       "5 clusters asked of 3", fields(3, 0, 5, {})},
      {"incomplete rows", gapped, 2, true, WarningCode::incomplete_rows_dropped,
       "2 of the 8 rows hold a NaN or an infinity and were left out: rows 3 and 6 (counted from 1)",
       fields(8, 0, 0, {2, 5})},
      {"no gap", same_grouping, 2, false, WarningCode::small_largest_gap, "below 1.0e-4",
       fields(0, 0, 0, {})},
  };
  for (const Case& c : cases) {
    ScreenOptions options = without_stability();
    options.drop_incomplete_rows = c.drop_incomplete;
    const auto outcome = varscreen::screen(MatrixView::row_major(c.values, 2), c.clusters, options);
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.refusal().message;
    EXPECT_TRUE(has_warning(outcome->warnings, c.code, c.message)) << c.name;
    const Warning w = warning_of(outcome->warnings, c.code);
    EXPECT_EQ(w.objects, c.fields.objects) << c.name;
    EXPECT_EQ(w.drawn, c.fields.drawn) << c.name;
    EXPECT_EQ(w.asked, c.fields.asked) << c.name;
    EXPECT_EQ(w.rows, c.fields.rows) << c.name;
    EXPECT_TRUE(w.variables.empty()) << c.name;
    // The expected value is not written in the table of cases, because it has to be whatever drop
    // the result itself reports, bit for bit.
    if (c.code == WarningCode::small_largest_gap) {
      EXPECT_TRUE(same_bits(w.largest_drop, outcome->largest_drop)) << c.name;
    }
    expect_neutral_text(outcome->warnings, c.name);
  }
}

// Spoils two of twelve rows and checks that dropping them gives the labels and agreements of a
// table that never had them, while working_rows still refers to the caller's table.
TEST(Screener, DroppedRowsAreLeftOutAndTheOthersKeepTheirNumbers) {
  std::vector<double> values = planted_data(12, 3, 8);
  values[1 * 3 + 1] = kNaN;
  values[7 * 3 + 2] = kInf;
  ScreenOptions options = without_stability();
  options.drop_incomplete_rows = true;
  const auto outcome = varscreen::screen(MatrixView::row_major(values, 3), 3, options);
  ASSERT_TRUE(outcome) << outcome.refusal().message;
  // Rows 1 and 7 are missing and the others are not renumbered. The table for the comparison below
  // is gathered through these numbers, so a wrong list would spoil that too.
  EXPECT_EQ(outcome->working_rows, (std::vector<std::int64_t>{0, 2, 3, 4, 5, 6, 8, 9, 10, 11}));
  EXPECT_TRUE(
      has_warning(outcome->warnings, WarningCode::incomplete_rows_dropped, "rows 2 and 8 (counted from 1)"));
  EXPECT_EQ(warning_of(outcome->warnings, WarningCode::incomplete_rows_dropped).rows,
            (std::vector<std::int64_t>{1, 7}));

  std::vector<double> complete;
  for (const std::int64_t row : outcome->working_rows)
    for (std::size_t k = 0; k < 3; ++k) complete.push_back(values[static_cast<std::size_t>(row) * 3 + k]);
  const auto alone = varscreen::screen(MatrixView::row_major(complete, 3), 3, without_stability());
  ASSERT_TRUE(alone);
  EXPECT_EQ(outcome->labels, alone->labels);
  EXPECT_TRUE(same_bits(outcome->agreement, alone->agreement));
}

// The same 70 by 9 table is passed tightly packed and padded, by rows and by columns. Memory
// layout may change how values are fetched but not one bit of the result.
TEST(Screener, EveryLayoutAndStrideGivesTheSameBits) {
  constexpr std::size_t n = 70;
  constexpr std::size_t p = 9;
  const std::vector<double> rows = planted_data(n, p, 9);
  // Four cells of -1.0e300 follow the 9 values of each row, so reading the table as if it were
  // packed would be noticed.
  std::vector<double> padded_rows(n * (p + 4), -1.0e300);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < p; ++k) padded_rows[i * (p + 4) + k] = rows[i * p + k];
  const std::vector<double> columns = column_major_copy(rows, n, p, n);
  const std::vector<double> padded_columns = column_major_copy(rows, n, p, n + 3);

  const auto expected = varscreen::screen(MatrixView::row_major(rows, p), 4, without_stability());
  ASSERT_TRUE(expected);
  const MatrixView views[] = {
      MatrixView::row_major(rows, n, p, p),
      MatrixView::row_major(padded_rows, n, p, p + 4),
      MatrixView::column_major(columns, n),
      MatrixView::column_major(padded_columns, n, p, n + 3),
  };
  for (const MatrixView& view : views) {
    const auto outcome = varscreen::screen(view, 4, without_stability());
    ASSERT_TRUE(outcome) << outcome.refusal().message;
    // The four views have strides 9, 13, 70 and 73, so the stride alone tells in a failure message
    // which view it was.
    expect_same_result(*outcome, *expected, "stride " + std::to_string(view.stride()));
  }
}

// Takes the result on one thread as the reference for the others. Floating-point sums depend on
// their order, so equal bits require that splitting the work does not change the order in which
// values are added.
TEST(Screener, EveryThreadCountGivesTheSameBits) {
  const std::vector<double> values = planted_data(120, 41, 10);
  Screener screener;
  ScreenOptions options = without_stability();
  options.threads = 1;
  const auto one = screener.screen(MatrixView::row_major(values, 41), 5, options);
  ASSERT_TRUE(one);
  // Zero is a valid setting, unlike the -1 of the refusal cases. The 41 variables divide evenly by
  // neither 2 nor 3, so equal shares are not possible there.
  for (const int threads : {2, 3, 0}) {
    options.threads = threads;
    const auto many = screener.screen(MatrixView::row_major(values, 41), 5, options);
    ASSERT_TRUE(many) << many.refusal().message;
    expect_same_result(*many, *one, std::to_string(threads) + " threads");
  }
}

// One table is long and narrow, the other short and wide, and two passes alternate between them.
// Whatever the Screener keeps from one size must not show in the next, whether a dimension grows
// or shrinks.
TEST(Screener, ReuseAcrossSizesGivesWhatAFreshOneGives) {
  Screener reused;
  const std::vector<double> large = planted_data(700, 6, 11);
  const std::vector<double> small = planted_data(25, 30, 12);
  ScreenOptions options = without_stability();
  options.threads = 2;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto* values : {&large, &small}) {
      // Tells the tables apart by address, as the loop runs over pointers to them: 6 columns for
      // the large one, 30 for the small one.
      const std::size_t p = values == &large ? 6 : 30;
      const auto again = reused.screen(MatrixView::row_major(*values, p), 3, options);
      // The fresh call does not set the thread count, so the comparison covers that difference as
      // well as reuse.
      const auto fresh = varscreen::screen(MatrixView::row_major(*values, p), 3, without_stability());
      ASSERT_TRUE(again && fresh);
      expect_same_result(*again, *fresh, "pass " + std::to_string(pass));
    }
  }
}

// Runs the steps one by one, cluster, agreement_block over tiles and rank_by_agreement, and
// expects the bits of a single screen(). A caller may therefore compute the blocks separately and
// assemble them.
TEST(Screener, BlocksComposeToTheWholeScreening) {
  constexpr std::size_t p = 23;
  const std::vector<double> values = planted_data(90, p, 13);
  const auto data = MatrixView::row_major(values, p);
  Screener screener;
  const auto whole = screener.screen(data, 4, without_stability());
  ASSERT_TRUE(whole);

  const auto partitions = screener.cluster(data, 4);
  ASSERT_TRUE(partitions);
  EXPECT_EQ(partitions->labels, whole->labels);
  // Uneven tiles, an empty one among them, in no particular order.
  const std::size_t cuts[] = {0, 7, 7, 16, p};
  std::vector<double> assembled(p * p, 0.0);
  ScreenOptions options = without_stability();
  options.threads = 2;
  // Tests before it decrements, so b runs 3, 2, 1, 0 and stops. With an unsigned counter a
  // condition such as b >= 0 would always hold.
  for (std::size_t b = 4; b-- > 0;) {
    for (std::size_t a = 0; a < 4; ++a) {
      const VariableRange rows{cuts[a], cuts[a + 1]};
      const VariableRange columns{cuts[b], cuts[b + 1]};
      const auto block = screener.agreement_block(*partitions, rows, columns, options);
      ASSERT_TRUE(block) << block.refusal().message;
      ASSERT_EQ(block->values.size(), rows.size() * columns.size());
      // at() takes the variables' own numbers, not offsets within the tile, so the block's values
      // go straight to their place in the whole matrix.
      for (std::size_t q = rows.begin; q < rows.end; ++q)
        for (std::size_t r = columns.begin; r < columns.end; ++r) assembled[q * p + r] = block->at(q, r);
    }
  }
  // Includes the diagonal. The matrix started at 0.0, so the NaN there must have come from the
  // blocks, as must both triangles.
  EXPECT_TRUE(same_bits(assembled, whole->agreement));

  const auto ranked = rank_by_agreement(assembled, p);
  ASSERT_TRUE(ranked);
  EXPECT_TRUE(same_bits(ranked->totals, whole->totals));
  ASSERT_EQ(ranked->ranking.size(), p);
  for (std::size_t k = 0; k < p; ++k) {
    EXPECT_EQ(ranked->ranking[k].variable, whole->ranking[k].variable);
    EXPECT_TRUE(same_bits(ranked->ranking[k].total, whole->ranking[k].total));
  }
  EXPECT_EQ(ranked->kept, whole->kept);
  EXPECT_TRUE(same_bits(ranked->largest_drop, whole->largest_drop));
}

// Compares the text and the lists, in order: warnings have to come in the same sequence, not just
// be the same set. The size check guards the indexing.
void expect_same_warnings(const std::vector<Warning>& a, const std::vector<Warning>& b,
                          const std::string& where) {
  ASSERT_EQ(a.size(), b.size()) << where;
  for (std::size_t w = 0; w < a.size(); ++w) {
    EXPECT_EQ(a[w].code, b[w].code) << where;
    EXPECT_EQ(a[w].message, b[w].message) << where;
    EXPECT_EQ(a[w].variables, b[w].variables) << where;
    EXPECT_EQ(a[w].rows, b[w].rows) << where;
    EXPECT_EQ(a[w].formed, b[w].formed) << where;
    EXPECT_EQ(a[w].partners, b[w].partners) << where;
  }
}

// The first step in pieces, as a client spreads long data: each variable
// clustered from its gathered working values by another Screener, in
// reverse order. On a copy, a constant column, values the relocation's
// margin decides and a column of two values, under the options that act
// on them, the partitions, copies and warnings are cluster()'s.
TEST(Screener, ClusteringPiecesComposeToTheFirstStep) {
  constexpr std::size_t n = 45;
  constexpr std::size_t p = 6;
  std::vector<double> values = planted_data(n, p, 31);
  for (std::size_t i = 0; i < n; ++i) {
    double* row = values.data() + i * p;
    row[1] = 2.54 * row[0] + 1.0;         // a copy of column 0
    row[2] = 5.0;                         // constant
    // Small enough to raise small_values, unless the scale option is on.
    row[3] *= 1.0e-7;                     // within the relocation's margin
    row[5] = static_cast<double>(i % 2);  // two values: fewer clusters
  }
  const auto data = MatrixView::row_major(values, p);
  ScreenOptions grouped;
  grouped.group_copies = true;
  grouped.drop_constant_variables = true;
  ScreenOptions scaled;
  scaled.scale = true;
  scaled.threads = 2;
  for (const ScreenOptions& options : {grouped, scaled}) {
    const std::string where = options.scale ? "scaled" : "grouped";
    Screener screener;
    const auto whole = screener.cluster(data, 3, options);
    ASSERT_TRUE(whole) << where;
    const auto plan = screener.plan_clustering(data, 3, options);
    ASSERT_TRUE(plan) << where;
    Screener elsewhere;
    // Sized by the plan, not by p, because the plan lists the variables to be clustered and the
    // options may leave some out.
    std::vector<VariableClustering> clusterings(plan->variables.size());
    for (std::size_t j = clusterings.size(); j-- > 0;) {
      std::vector<double> column;
      for (const std::int64_t row : plan->working_rows)
        column.push_back(
            values[static_cast<std::size_t>(row) * p + static_cast<std::size_t>(plan->variables[j])]);
      // Takes the same options as the plan. The piece knows nothing of the table, so the options
      // are the only way the settings reach it.
      auto clustering = elsewhere.cluster_variable(column, 3, options);
      ASSERT_TRUE(clustering) << where << ": " << clustering.refusal().message;
      // Stored at the variable's place in the plan whatever order the pieces finish in, since
      // partitions_of gets no other sign of which variable a piece belongs to.
      clusterings[j] = std::move(*clustering);
    }
    const auto pieces = partitions_of(*plan, clusterings, options);
    ASSERT_TRUE(pieces) << where << ": " << pieces.refusal().message;
    EXPECT_EQ(pieces->working_rows, whole->working_rows) << where;
    EXPECT_EQ(pieces->variables, whole->variables) << where;
    EXPECT_EQ(pieces->labels, whole->labels) << where;
    ASSERT_EQ(pieces->copies.size(), whole->copies.size()) << where;
    expect_same_warnings(pieces->warnings, whole->warnings, where);
    // The fixture reaches what it is for.
    EXPECT_EQ(whole->copies.size(), options.group_copies ? 1U : 0U) << where;
    EXPECT_TRUE(has_warning(whole->warnings, WarningCode::fewer_clusters_formed)) << where;
    EXPECT_EQ(has_warning(whole->warnings, WarningCode::small_values), !options.scale) << where;
  }
}

// Bad input is refused at both ends: by cluster_variable for the values it is given, and by
// partitions_of for pieces that do not fit the plan or one another.
TEST(Screener, RefusesBadClusteringPieces) {
  const std::vector<double> values = planted_data(20, 4, 15);
  Screener screener;
  const auto plan = screener.plan_clustering(MatrixView::row_major(values, 4), 3);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->variables.size(), 4U);
  const std::vector<double> one{1.0};
  const std::vector<double> with_nan{1.0, kNaN, 2.0};
  const std::vector<double> column(20, 1.5);
  EXPECT_EQ(screener.cluster_variable(one, 3).refusal().code, RefusalCode::invalid_argument);
  // A lone column has no table around it, so the row of the refusal is the position in the vector
  // passed.
  EXPECT_EQ(screener.cluster_variable(with_nan, 3).refusal().row, 1);
  EXPECT_EQ(screener.cluster_variable(column, 21).refusal().code, RefusalCode::clusters_out_of_range);
  auto good = screener.cluster_variable(column, 3);
  ASSERT_TRUE(good);
  EXPECT_TRUE(good->constant);
  VariableClustering label_four = *good;
  // Three clusters were asked, so 3 is the highest label allowed.
  label_four.labels[0] = 4;
  VariableClustering short_labels = *good;
  short_labels.labels.pop_back();
  VariableClustering unordered = *good;
  // The undecided list has to ascend; 3 before 2 breaks that while both numbers are within the 20
  // objects.
  unordered.undecided = {3, 2};
  for (const VariableClustering& bad : {label_four, short_labels, unordered}) {
    // Four pieces for four variables, so the count is right and the refusal must come from the bad
    // piece itself. The set of three below tests the count.
    const std::vector<VariableClustering> set{bad, *good, *good, *good};
    EXPECT_EQ(partitions_of(*plan, set).refusal().code, RefusalCode::invalid_argument);
  }
  const std::vector<VariableClustering> three{*good, *good, *good};
  EXPECT_EQ(partitions_of(*plan, three).refusal().code, RefusalCode::invalid_argument);
  const std::vector<VariableClustering> four{*good, *good, *good, *good};
  // The same pieces without the damage are accepted, which shows that the refusals above come from
  // the changes made and not from the good piece.
  EXPECT_TRUE(partitions_of(*plan, four));
}

// The chance level and the stability made in steps, as a client spreads
// them: the halves screened by another Screener in reverse order, scaled
// values so that the options reach the halves. Every chance and stability
// field has screen()'s bits.
TEST(Screener, ChanceLevelAndHalvesComposeToTheWholeScreening) {
  constexpr std::size_t p = 7;
  std::vector<double> values = planted_data(64, p, 21);
  // Shrinks column 1 by a million so that scaling matters: a step that lost the scale option would
  // work on very different values.
  for (std::size_t i = 0; i < 64; ++i) values[i * p + 1] *= 1.0e-6;
  const auto data = MatrixView::row_major(values, p);
  ScreenOptions options;
  options.scale = true;
  options.seed = 5;
  options.stability_resamples = 9;
  options.threads = 2;
  Screener screener;
  const auto whole = screener.screen(data, 3, options);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->stability.resamples, 9);

  const auto partitions = screener.cluster(data, 3, options);
  ASSERT_TRUE(partitions);
  const auto ranked = rank_by_agreement(whole->agreement, p);
  ASSERT_TRUE(ranked);
  // The whole screening ran on two threads; the chance level and the halves below run on one and
  // must still give the same bits.
  options.threads = 1;
  const auto chance = chance_level(*partitions, *ranked, options);
  ASSERT_TRUE(chance) << chance.refusal().message;
  EXPECT_TRUE(same_bits(chance->z, whole->z));
  EXPECT_TRUE(same_bits(chance->chance_mean, whole->chance_mean));
  EXPECT_TRUE(same_bits(chance->chance_sd, whole->chance_sd));
  EXPECT_TRUE(same_bits(chance->p_values, whole->p_values));
  EXPECT_TRUE(same_bits(chance->p_adjusted, whole->p_adjusted));
  EXPECT_EQ(chance->selected, whole->selected);
  // Without this, two empty selections would pass the comparison above.
  EXPECT_FALSE(chance->selected.empty());
  EXPECT_TRUE(same_bits(chance->level, whole->level));
  EXPECT_EQ(chance->permutations, whole->permutations);

  const std::int32_t halves = stability_halves(whole->objects(), p, options);
  ASSERT_EQ(halves, 9);
  Screener elsewhere;
  std::vector<HalfScreening> screened;
  // The half's number b, not the order of the calls, decides which objects it takes. The halves
  // are collected from 8 down to 0, and combine_halves must not depend on that.
  for (auto b = static_cast<std::size_t>(halves); b-- > 0;) {
    auto half = elsewhere.screen_half(data, 3, partitions->working_rows, partitions->variables, b, options);
    ASSERT_TRUE(half) << half.refusal().message;
    // Half of the 64 working objects.
    EXPECT_EQ(half->objects, 32);
    screened.push_back(std::move(*half));
  }
  const auto stability = combine_halves(screened, p);
  ASSERT_TRUE(stability) << stability.refusal().message;
  EXPECT_EQ(stability->resamples, whole->stability.resamples);
  EXPECT_EQ(stability->objects, whole->stability.objects);
  EXPECT_TRUE(same_bits(stability->selected_fraction, whole->stability.selected_fraction));
  EXPECT_TRUE(same_bits(stability->median_rank, whole->stability.median_rank));
  EXPECT_EQ(stability->rank_low, whole->stability.rank_low);
  EXPECT_EQ(stability->rank_high, whole->stability.rank_high);
}

// Checks the number of halves without screening anything. An automatic count is all or nothing,
// 100 or 0, by the cost of the work; a count asked for is used even past the budget, but becomes 0
// when the table is too small to halve.
TEST(Screener, StabilityHalvesFollowTheBudgetAndTheSizes) {
  ScreenOptions automatic;
  ScreenOptions asked;
  asked.stability_resamples = 7;
  ScreenOptions none;
  none.stability_resamples = 0;
  struct Case {
    std::size_t objects;
    std::size_t variables;
    const ScreenOptions* options;
    std::int32_t halves;
  };
  const Case cases[] = {
      {5000, 10, &automatic, 100},  // 5000 x 10^2 x 100 = 5.0e7, the budget
      {5001, 10, &automatic, 0},   {5001, 10, &asked, 7}, {40, 3, &none, 0},
      {3, 5, &asked, 0},           {4, 5, &asked, 7},     {40, 1, &asked, 0},
  };
  // One object more than the budget allows, 5001 x 10^2 x 100 = 50,010,000, gives 0 automatically
  // and still 7 when asked. Four objects are the fewest that give halves, and a single variable
  // gives none.
  for (const Case& c : cases) {
    EXPECT_EQ(stability_halves(c.objects, c.variables, *c.options), c.halves)
        << c.objects << " x " << c.variables;
  }
}

// Damages one thing at a time in otherwise good input to chance_level, screen_half and
// combine_halves, and expects invalid_argument from each.
TEST(Screener, RefusesBadChanceAndStabilityPieces) {
  const std::vector<double> values = planted_data(20, 4, 14);
  const auto data = MatrixView::row_major(values, 4);
  Screener screener;
  const auto partitions = screener.cluster(data, 2);
  ASSERT_TRUE(partitions);
  const auto ranked = screener.screen(data, 2, without_stability());
  ASSERT_TRUE(ranked);
  // Only the totals and the kept variables are filled in. The ranking list stays empty, and the
  // call with undamaged input below must accept that.
  RankingResult ranking;
  ranking.totals = ranked->totals;
  ranking.kept = ranked->kept;

  Partitions bad_label = *partitions;
  bad_label.labels[3] = 0;
  RankingResult short_totals = ranking;
  short_totals.totals.pop_back();
  RankingResult kept_outside = ranking;
  // Four variables have the numbers 0 to 3, so 4 is the first one outside.
  kept_outside.kept.push_back(4);
  ScreenOptions bad_level;
  bad_level.level = 1.0;
  EXPECT_TRUE(chance_level(*partitions, ranking));
  for (const auto& outcome :
       {chance_level(bad_label, ranking), chance_level(*partitions, short_totals),
        chance_level(*partitions, kept_outside), chance_level(*partitions, ranking, bad_level)})
    EXPECT_EQ(outcome.refusal().code, RefusalCode::invalid_argument) << outcome.refusal().message;

  const std::vector<std::int64_t> rows = partitions->working_rows;
  const std::vector<std::int64_t> columns = partitions->variables;
  // The table has rows 0 to 19, so 20 is just past the end. It stands in the middle of the list,
  // so checking the ends alone would miss it.
  const std::vector<std::int64_t> row_outside{0, 1, 2, 20, 4};
  const std::vector<std::int64_t> column_outside{0, 4};
  // One fewer than the four objects that halving needs.
  const std::vector<std::int64_t> three_rows{0, 1, 2};
  const std::vector<std::int64_t> one_column{0};
  for (const auto& outcome : {screener.screen_half(data, 2, row_outside, columns, 0),
                              screener.screen_half(data, 2, rows, column_outside, 0),
                              screener.screen_half(data, 2, three_rows, columns, 0),
                              screener.screen_half(data, 2, rows, one_column, 0)})
    EXPECT_EQ(outcome.refusal().code, RefusalCode::invalid_argument) << outcome.refusal().message;

  auto half = screener.screen_half(data, 2, rows, columns, 3);
  ASSERT_TRUE(half);
  HalfScreening wrong_rank = *half;
  // Ranks cannot exceed the number of variables, which is 4.
  wrong_rank.ranks[0] = 5;
  HalfScreening other_size = *half;
  // Gets a number of its own, so that the set is refused for its different object count and not
  // for a repeated half.
  other_size.index = 4;
  other_size.objects = 9;
  HalfScreening wrong_selection = *half;
  wrong_selection.selected.push_back(-1);
  // The first set repeats one half, which would count the same draw twice.
  const std::vector<std::vector<HalfScreening>> bad_sets{
      {*half, *half}, {*half, other_size}, {wrong_rank}, {wrong_selection}};
  for (const auto& set : bad_sets)
    EXPECT_EQ(combine_halves(set, 4).refusal().code, RefusalCode::invalid_argument);
  EXPECT_EQ(combine_halves(std::vector<HalfScreening>{*half}, 5).refusal().code,
            RefusalCode::invalid_argument);
  // No halves at all is not an error: it gives a stability of 0 resamples with empty lists, as
  // when the stability is turned off.
  const auto nothing = combine_halves({}, 4);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->resamples, 0);
  EXPECT_TRUE(nothing->median_rank.empty());
}

// agreement_block and rank_by_agreement accept data put together by the caller, so they have to
// check ranges, labels and sizes themselves and refuse before any index goes wrong.
TEST(Screener, RefusesBadBlocksAndMatrices) {
  const std::vector<double> values = planted_data(20, 4, 14);
  Screener screener;
  const auto partitions = screener.cluster(MatrixView::row_major(values, 4), 2);
  ASSERT_TRUE(partitions);
  Partitions bad_label = *partitions;
  // One above 20, the largest number of clusters there can be.
  bad_label.labels[5] = 21;
  Partitions short_labels = *partitions;
  short_labels.labels.pop_back();
  std::atomic<bool> cancelled{true};
  ScreenOptions cancel = without_stability();
  cancel.cancel = &cancelled;

  struct Case {
    const char* name;
    const Partitions* partitions;
    VariableRange rows;
    VariableRange columns;
    ScreenOptions options = without_stability();
    RefusalCode code;
  };
  // With four variables a range may end at 4, as its end is exclusive. The first case ends at 5,
  // and the second begins after its end.
  const Case cases[] = {
      {"rows past the end", &*partitions, {2, 5}, {0, 4}, {}, RefusalCode::invalid_argument},
      {"reversed columns", &*partitions, {0, 4}, {3, 1}, {}, RefusalCode::invalid_argument},
      {"label 21", &bad_label, {0, 4}, {0, 4}, {}, RefusalCode::invalid_argument},
      {"labels missing", &short_labels, {0, 4}, {0, 4}, {}, RefusalCode::invalid_argument},
      {"cancelled", &*partitions, {0, 4}, {0, 4}, cancel, RefusalCode::cancelled},
  };
  for (const Case& c : cases) {
    const auto block = screener.agreement_block(*c.partitions, c.rows, c.columns, c.options);
    ASSERT_FALSE(block) << c.name;
    EXPECT_EQ(block.refusal().code, c.code) << c.name << ": " << block.refusal().message;
  }

  // Neither 4 x 4 = 16 nor 0 x 0 = 0 values, so both calls below fail on the size of the matrix.
  // No values and no variables do fit, and give an empty ranking.
  const std::vector<double> fifteen(15, 0.0);
  EXPECT_EQ(rank_by_agreement(fifteen, 4).refusal().code, RefusalCode::invalid_argument);
  EXPECT_EQ(rank_by_agreement(fifteen, 0).refusal().code, RefusalCode::invalid_argument);
  const auto none = rank_by_agreement({}, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->ranking.empty());
}

// Partitions made elsewhere, longer than 46,340 objects (2^31 pairs and
// more): the index of two crossed halves against its closed form, and of a
// partition against its relabelling exactly 1.
TEST(Screener, AgreesOnPartitionsPastTwoToTheThirtyOnePairs) {
  constexpr std::size_t n = 200000;  // four cells of n / 4
  Partitions partitions;
  partitions.clusters = 2;
  partitions.working_rows.resize(n);
  partitions.variables = {0, 1, 2};
  partitions.labels.resize(3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // Over four successive objects the first two partitions give the label pairs (1,1), (2,1),
    // (1,2) and (2,2), so their halves cross evenly. The third has the first one's groups with the
    // names 1 and 2 exchanged.
    partitions.labels[i] = static_cast<std::int32_t>(i % 2) + 1;
    partitions.labels[n + i] = static_cast<std::int32_t>((i / 2) % 2) + 1;
    partitions.labels[2 * n + i] = 2 - static_cast<std::int32_t>(i % 2);
  }
  Screener screener;
  const auto block = screener.agreement_block(partitions, {0, 3}, {0, 3});
  ASSERT_TRUE(block) << block.refusal().message;

  const auto pairs = [](long double count) { return count * (count - 1) / 2; };
  const long double all = pairs(n);
  // All pairs number 19,999,900,000, far past 2^31. The crossed partitions share 4 x 1,249,975,000
  // = 4,999,900,000 of them, and either one alone joins 9,999,900,000.
  const long double both = 4 * pairs(n / 4.0L);
  const long double half = 2 * pairs(n / 2.0L);
  // About 4,999,925,000, which is some 25,000 more than the pairs shared. Divided by nearly 5.0e9
  // this makes an index near -5.0e-6, so the tolerance of 1e-12 still tells it clearly from 0.
  const long double expected_pairs = half * half / all;
  const long double crossed = (both - expected_pairs) / (half - expected_pairs);
  EXPECT_NEAR(block->at(0, 1), static_cast<double>(crossed), 1e-12);
  EXPECT_LT(block->at(0, 1), 0.0);  // a little below chance, as the closed form says
  // Exact, without a tolerance: the index depends on which objects are together and not on the
  // names of the clusters, so shared and joined pairs are the same count.
  EXPECT_EQ(block->at(0, 2), 1.0);
  EXPECT_EQ(block->at(2, 0), 1.0);
}

// The tie cases of the exchange ordering, through a hand-made matrix: the
// totals are the row sums.
TEST(Screener, RankingKeepsTheExchangeOrderOfTies) {
  // Totals 2, 2, 3 for variables 0, 1, 2 come out 2, 1, 0.
  const std::vector<double> agreement = {kNaN, 1.0,  1.0,  //
                                         1.0,  kNaN, 1.0,  //
                                         1.0,  1.0,  kNaN};
  std::vector<double> skewed = agreement;
  skewed[2 * 3 + 0] = 2.0;  // row 2 sums to 3.0; the matrix need not be symmetric here
  // Traced: place 0 against 1 is 2 > 2, no exchange; against 2 it is 3 > 2, so variables 0 and 2
  // change places and the totals read 3, 2, 2. The remaining tie stays as it is. A stable sort
  // would give 2, 0, 1 instead.
  const auto ranked = rank_by_agreement(skewed, 3);
  ASSERT_TRUE(ranked);
  ASSERT_EQ(ranked->ranking.size(), 3u);
  EXPECT_EQ(ranked->ranking[0].variable, 2);
  EXPECT_EQ(ranked->ranking[1].variable, 1);
  EXPECT_EQ(ranked->ranking[2].variable, 0);
  // The drops are 3 - 2 = 1 and 2 - 2 = 0. The cut falls after the first place, so variable 2
  // alone is kept.
  EXPECT_EQ(ranked->largest_drop, 1.0);
  EXPECT_EQ(ranked->kept, (std::vector<std::int64_t>{2}));
}

// Taking the wrong side of an outcome is a fault of the calling code: it
// ends the program rather than reading a value that is not there.
TEST(ScreenerDeathTest, WrongSideOfAnOutcomeAborts) {
  const auto refused = varscreen::screen(MatrixView{}, 2, without_stability());
  ASSERT_FALSE(refused);
  // The statement runs in a child process, so its abort does not end the test program and the
  // checks below still run.
  EXPECT_DEATH((void)refused.value(), "");
  const std::vector<double> values = planted_data(10, 2, 15);
  const auto accepted = varscreen::screen(MatrixView::row_major(values, 2), 2, without_stability());
  ASSERT_TRUE(accepted);
  EXPECT_DEATH((void)accepted.refusal(), "");
}

}  // namespace
}  // namespace varscreen
