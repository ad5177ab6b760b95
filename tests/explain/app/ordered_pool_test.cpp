/*
 * Runs run_in_order with several worker counts and checks what its callers rely on: a work
 * callback runs with a worker index, and an emit callback receives each result in item order on
 * the calling thread. The first two tests use trivial work to check order, the window and
 * exceptions. The last runs real screenings through the pool and compares their results bit for
 * bit across worker counts.
 */
#include "explain/app/ordered_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "explain/generated_data.hpp"
#include "run/screening.hpp"

namespace varscreen::explain {
namespace {

TEST(OrderedPool, EmitsEveryItemOnceInOrderWithinTheWindow) {
  for (const unsigned jobs : {1U, 2U, 4U, 7U}) {
    // Zero items must emit nothing, 1 and 5 leave some of the 7 workers idle, and 200 exceeds the
    // largest window, 14, so the limit comes into play.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{200}}) {
      SCOPED_TRACE(std::to_string(jobs) + " jobs, " + std::to_string(count) + " items");
      const std::size_t window = 2 * jobs;
      std::atomic<std::size_t> emitted{0};
      std::atomic<bool> too_far{false};
      // Needs no lock because only emit touches it, on the calling thread; emitted and too_far are
      // atomic because workers use them too.
      std::vector<std::size_t> order;
      const std::thread::id caller = std::this_thread::get_id();
      bool emit_on_caller = true;
      run_in_order<std::size_t>(
          count, jobs, window,
          [&](std::size_t item, unsigned worker) {
            // The flag also records a worker index out of range, which would overrun per-worker
            // arrays such as those in the screening test.
            if (worker >= jobs) too_far = true;
            // The pool counts an item emitted just before handing it over,
            // this test just after: one more may have started.
            if (item >= emitted.load() + window + 1) too_far = true;
            // Later items finish first now and then.
            if (item % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            return item * item;
          },
          [&](std::size_t item, std::size_t result) {
            EXPECT_EQ(result, item * item);
            order.push_back(item);
            emit_on_caller = emit_on_caller && std::this_thread::get_id() == caller;
            emitted = item + 1;
          });
      // Stops the test on a wrong size, so the loop below can't index past the end of order.
      ASSERT_EQ(order.size(), count);
      for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(order[k], k);
      EXPECT_FALSE(too_far);
      EXPECT_TRUE(emit_on_caller);
    }
  }
}

TEST(OrderedPool, AnExceptionFromEmitStopsTheWorkersAndGoesOn) {
  std::atomic<std::size_t> started{0};
  EXPECT_THROW(run_in_order<int>(
                   1000, 3, 6,
                   [&](std::size_t, unsigned) {
                     ++started;
                     return 1;
                   },
                   [](std::size_t item, int) {
                     if (item == 10) throw std::runtime_error("stop");
                   }),
               std::runtime_error);
  // With a window of 6 and a throw at item 10, only about 17 items should have started, so 1000
  // leaves ample slack for timing.
  EXPECT_LT(started.load(), 1000U);
}

// Screening many data sets on several threads, each with its own scratch,
// gives the bits of screening them one after the other.
TEST(OrderedPool, ParallelScreeningsEqualSequentialOnes) {
  constexpr std::size_t kDataSets = 24;
  struct Bits {
    std::vector<std::uint64_t> values;
    bool operator==(const Bits&) const = default;
  };
  const auto run = [&](unsigned jobs) {
    // One scratch and one input per worker index, reused from item to item. Which items share them
    // varies with the worker count, so state leaking from one screening into the next can show up
    // as differing bits.
    std::vector<std::unique_ptr<ScreeningScratch>> scratch;
    std::vector<std::unique_ptr<InputMatrix>> input;
    for (unsigned w = 0; w < jobs; ++w) {
      scratch.push_back(std::make_unique<ScreeningScratch>());
      input.push_back(std::make_unique<InputMatrix>());
    }
    std::vector<Bits> all;
    run_in_order<Bits>(
        kDataSets, jobs, 2 * jobs,
        [&](std::size_t item, unsigned worker) {
          const int nobj = 80 + static_cast<int>(item) * 31;  // up to 793: some subsampled
          const int nvar = 2 + static_cast<int>(item % 19);
          const int ncl = 2 + static_cast<int>(item % 9);
          // The arguments depend on item alone, never on worker, so each run asks for the same
          // data sets.
          const testing::GeneratedData data = testing::generate_data(
              500 + item, nobj, nvar, ncl,
              item % 2 == 0 ? testing::ValueKind::Continuous : testing::ValueKind::Likert);
          // The matrix is 1-based and the generated values are row by row from 0: with nvar = 5,
          // cell (2, 3) reads index 1 * 5 + 2 = 7.
          for (int i = 1; i <= nobj; ++i) {
            for (int j = 1; j <= nvar; ++j)
              (*input[worker])(i, j) = data.values[static_cast<std::size_t>((i - 1) * nvar + (j - 1))];
          }
          auto result = std::make_unique<Screening>();
          screen(Header{nobj, nvar, ncl}, *input[worker], *scratch[worker], *result);
          Bits bits;
          for (int rank = 1; rank <= nvar; ++rank) {
            bits.values.push_back(static_cast<std::uint64_t>(result->ranking.order(rank)));
            // Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ,
            // while identical NaNs match.
            bits.values.push_back(std::bit_cast<std::uint64_t>(result->ranking.topri(rank)));
            for (int r = 1; r <= nvar; ++r)
              bits.values.push_back(std::bit_cast<std::uint64_t>(result->agreement(rank, r)));
          }
          // Runs to working_objects, not nobj, because a subsampled screening labels fewer
          // objects; input_object adds which ones were chosen to the comparison.
          for (int i = 1; i <= result->working_objects; ++i) {
            bits.values.push_back(static_cast<std::uint64_t>(result->input_object(i)));
            for (int v = 1; v <= nvar; ++v)
              bits.values.push_back(static_cast<std::uint64_t>(result->labels(i, v)));
          }
          bits.values.push_back(static_cast<std::uint64_t>(result->kept_count));
          return bits;
        },
        [&](std::size_t, Bits bits) { all.push_back(std::move(bits)); });
    return all;
  };
  const std::vector<Bits> sequential = run(1);
  // Without this, runs that all emitted nothing would compare equal and pass.
  ASSERT_EQ(sequential.size(), kDataSets);
  EXPECT_TRUE(run(2) == sequential);
  EXPECT_TRUE(run(5) == sequential);
}

}  // namespace
}  // namespace varscreen::explain
