#include "sampling/subsample.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace varscreen {
namespace {

constexpr double kUnfilled = -7.5;

// Every table of a draw, with input(i, 1) = i and input(i, 2) = -i so that
// a row of the working matrix names the object it was copied from, and the
// working matrix filled with a marker.
struct Draw {
  Workspace ws;
  struct {
    InputMatrix input;
    WorkingMatrix working;
    WorkingRows rows;
  } tables;
  SampleState state;

  Draw(std::int32_t nobj, std::int32_t nvar) {
    ws.nobj = nobj;
    ws.nvar = nvar;
    for (int i = 1; i <= kMaxInputObjects; ++i) {
      tables.input(i, 1) = i;
      tables.input(i, 2) = -i;
      for (int j = 3; j <= kMaxVariables; ++j) tables.input(i, j) = 1000.0 * j + i;
    }
    tables.working.fill(kUnfilled);
    generate_stream(state.stream);
  }

  void run() { fill_working_matrix(ws, tables.input, tables.working, tables.rows, state); }

  // The object number of working row i.
  int object(int i) const { return static_cast<int>(tables.working(i, 1)); }
};

// The search steps of a draw of 100 from `population` objects that met an
// object drawn before, worked out from the stream and the objects taken:
// draw i starts one past nobj * stream(i) + 1 (each step rounded to float)
// and walks upward, wrapping, to the object it took. Every object it walks
// past must have been taken by an earlier draw.
int steps_past_drawn(const Draw& d, std::int32_t population) {
  std::set<int> taken;
  int steps = 0;
  for (int i = 1; i <= 100; ++i) {
    const float product = static_cast<float>(population) * d.state.stream(i);
    int probe = static_cast<int>(product + 1.0f) + 1;
    if (probe > population) probe -= population;
    while (probe != d.object(i)) {
      EXPECT_EQ(taken.count(probe), 1u) << "draw " << i << " walked past object " << probe;
      ++steps;
      if (++probe > population) probe = 1;
    }
    taken.insert(probe);
  }
  return steps;
}

std::unique_ptr<Draw> drawn(std::int32_t nobj, std::int32_t nvar = 2) {
  auto draw = std::make_unique<Draw>(nobj, nvar);
  draw->run();
  return draw;
}

// Working rows 1..100 are whole copies of 100 distinct objects, whose flags
// are exactly the flags set in the drawn flags; no other working row is
// written.
void expect_sound_draw(const Draw& d, std::int32_t population) {
  ASSERT_EQ(d.ws.nsub, 100);
  std::set<int> objects;
  for (int i = 1; i <= 100; ++i) {
    const int k = d.object(i);
    ASSERT_GE(k, 1);
    ASSERT_LE(k, population);
    EXPECT_EQ(d.tables.working(i, 2), -k) << "row " << i;
    EXPECT_EQ(d.state.drawn(k), 1);
    objects.insert(k);
  }
  EXPECT_EQ(objects.size(), 100u) << "an object was drawn twice";
  int flags = 0;
  for (int k = 1; k <= kMaxInputObjects; ++k) flags += d.state.drawn(k);
  EXPECT_EQ(flags, 100);
  for (int i = 101; i <= kMaxWorkingObjects; ++i) EXPECT_EQ(d.tables.working(i, 1), kUnfilled) << "row " << i;
}

TEST(Subsample, UpTo500ObjectsAllInFileOrder) {
  for (const std::int32_t nobj : {2, 3, 499, 500}) {
    const auto d = drawn(nobj);
    EXPECT_EQ(d->ws.nsub, nobj);
    for (int i = 1; i <= nobj; ++i) {
      ASSERT_EQ(d->tables.working(i, 1), i);
      ASSERT_EQ(d->tables.working(i, 2), -i);
      ASSERT_EQ(d->tables.working(i, 3), kUnfilled);  // nvar = 2: column 3 is not copied
    }
    for (int i = nobj + 1; i <= kMaxWorkingObjects; ++i) ASSERT_EQ(d->tables.working(i, 1), kUnfilled);
    for (int k = 1; k <= kMaxInputObjects; ++k) ASSERT_EQ(d->state.drawn(k), 0);
  }
}

TEST(Subsample, FirstTenObjectsDrawnAndSearchesMeetingDrawnObjects) {
  struct Row {
    std::int32_t nobj;
    std::vector<int> first_ten;
    std::int32_t steps_past_drawn;  // -1: not checked
  };
  const Row rows[] = {
      {501, {399, 42, 225, 174, 89, 439, 228, 401, 501, 248}, 9},
      {1000, {795, 82, 448, 346, 176, 875, 454, 798, 999, 493}, -1},
      {10000, {7940, 808, 4468, 3449, 1742, 8740, 4524, 7968, 9974, 4916}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nobj);
    const auto d = drawn(row.nobj);
    expect_sound_draw(*d, row.nobj);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(d->object(i), row.first_ten[i - 1]) << "draw " << i;
    const int steps = steps_past_drawn(*d, row.nobj);
    if (row.steps_past_drawn >= 0) {
      EXPECT_EQ(steps, row.steps_past_drawn);
    }
  }
}

TEST(Subsample, StartIndexIsRoundedTwiceInFloat) {
  // 894 * stream(84) is just below 734 exactly, so a start index formed in
  // doubles would be 733 + 1 = 734 and draw object 735; in floats the
  // product rounds up to 734.0, the start index is 735 and draw 84 takes
  // object 736 (no earlier draw is near it).
  const auto d = drawn(894);
  const double exact = 894.0 * static_cast<double>(d->state.stream(84));
  EXPECT_LT(exact, 734.0);
  EXPECT_GT(exact, 733.99);
  EXPECT_EQ(d->object(84), 736);
  expect_sound_draw(*d, 894);
}

TEST(Subsample, StartIndexAtTheEndsAndUpwardSearchWithWrapAround) {
  // Hand-made streams for 512 objects: r = 1.0 gives the start index 513
  // (object 2 first); r = 511/512 gives 512 (object 1 first); r = 510/512
  // gives 511 (object 512 first, then the search wraps to 1). Every later
  // draw with the same r meets all the objects drawn before it.
  struct Row {
    float r;
    int first;
  };
  for (const Row row : {Row{1.0f, 2}, Row{511.0f / 512.0f, 1}, Row{510.0f / 512.0f, 512}}) {
    SCOPED_TRACE(row.first);
    auto d = std::make_unique<Draw>(512, 2);
    d->state.stream.fill(row.r);
    d->run();
    expect_sound_draw(*d, 512);
    for (int i = 1; i <= 100; ++i) {
      const int expected = (row.first - 1 + i - 1) % 512 + 1;
      ASSERT_EQ(d->object(i), expected) << "draw " << i;
    }
    EXPECT_EQ(steps_past_drawn(*d, 512), 99 * 100 / 2);
  }
}

TEST(Subsample, OneRandomValuePerDrawnObject) {
  // Values after the hundredth are never read: spoiling them changes nothing.
  const auto plain = drawn(1000);
  auto spoiled = std::make_unique<Draw>(1000, 2);
  for (int i = 101; i <= kStreamLength; ++i) spoiled->state.stream(i) = 0.5f;
  spoiled->run();
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(spoiled->object(i), plain->object(i));
}

TEST(Subsample, DrawingAgainOnTheSameStateGivesTheSameObjects) {
  auto d = std::make_unique<Draw>(501, 2);
  d->run();
  std::vector<int> first;
  for (int i = 1; i <= 100; ++i) first.push_back(d->object(i));
  d->tables.working.fill(kUnfilled);
  d->run();
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(d->object(i), first[static_cast<std::size_t>(i - 1)]);
  EXPECT_EQ(steps_past_drawn(*d, 501), 9);
}

TEST(Subsample, HeadersBeyondTheCapacitiesStayWithinTheTables) {
  // More than 10000 objects: drawn from the 10000 rows of the input matrix.
  const auto many = drawn(2000000000, 20);
  expect_sound_draw(*many, kMaxInputObjects);
  EXPECT_EQ(many->tables.working(1, 20), 20000.0 + many->object(1));

  // More than 20 variables: 20 columns are copied.
  const auto wide = drawn(3, 1000);
  EXPECT_EQ(wide->ws.nsub, 3);
  EXPECT_EQ(wide->tables.working(3, 20), 20003.0);

  // No objects, or a negative count: nsub = nobj and nothing is copied.
  for (const std::int32_t nobj : {0, -1, -2147483647 - 1}) {
    const auto none = drawn(nobj);
    EXPECT_EQ(none->ws.nsub, nobj);
    for (int i = 1; i <= kMaxWorkingObjects; ++i) ASSERT_EQ(none->tables.working(i, 1), kUnfilled);
  }

  // Negative variable count: rows are taken but no column is copied.
  const auto narrow = drawn(600, -3);
  EXPECT_EQ(narrow->ws.nsub, 100);
  for (int i = 1; i <= kMaxWorkingObjects; ++i) ASSERT_EQ(narrow->tables.working(i, 1), kUnfilled);
}

// The draw on its own: the rows that fill_working_matrix takes for counts
// the batch program reads, and 100 distinct objects in range for counts
// beyond its 10000, up to past 2^24 where the float start index rounds.
TEST(Subsample, DrawOfObjectsAloneForAnyCount) {
  Table1<float, kStreamLength> stream;
  generate_stream(stream);
  for (const std::int32_t nobj : {501, 1200, 10000}) {
    Draw d(nobj, 2);
    d.run();
    std::vector<std::int32_t> drawn(static_cast<std::size_t>(nobj), 1);  // stale flags are cleared
    std::vector<std::int32_t> picks(kSubsampleSize);
    draw_objects(nobj, stream, drawn, picks);
    for (int i = 1; i <= kSubsampleSize; ++i)
      EXPECT_EQ(picks[static_cast<std::size_t>(i - 1)], d.object(i)) << nobj;
  }
  for (const std::int32_t nobj : {10001, 250000, (1 << 24) + 3}) {
    std::vector<std::int32_t> drawn(static_cast<std::size_t>(nobj));
    std::vector<std::int32_t> picks(kSubsampleSize);
    draw_objects(nobj, stream, drawn, picks);
    const std::set<std::int32_t> distinct(picks.begin(), picks.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kSubsampleSize)) << nobj;
    EXPECT_GE(*distinct.begin(), 1) << nobj;
    EXPECT_LE(*distinct.rbegin(), nobj) << nobj;
  }
}

}  // namespace
}  // namespace varscreen
