/*
 * Checks that run_tasks hands out every task index once, stops on a cancel flag and passes on
 * exceptions, and that worker_count bounds the number of workers. The callbacks record what ran,
 * and the assertions read those records after run_tasks returns.
 */
#include "run/parallel_tasks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace varscreen {
namespace {

TEST(ParallelTasks, RunsEveryTaskOnceOnAnyNumberOfWorkers) {
  for (const std::size_t workers : {1u, 2u, 3u, 8u}) {
    std::vector<std::atomic<int>> runs(200);
    std::vector<std::atomic<int>> busy(workers);
    bool overlapped = false;
    const bool finished = run_tasks(runs.size(), workers, nullptr, [&](std::size_t task, std::size_t worker) {
      // One task at a time per worker: its own tables are safe.
      if (busy[worker].fetch_add(1) != 0) overlapped = true;
      runs[task].fetch_add(1);
      // Lowered last, so a second task entering on this worker meanwhile would read 1 above.
      busy[worker].fetch_sub(1);
    });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(overlapped);
    for (std::size_t task = 0; task < runs.size(); ++task) EXPECT_EQ(runs[task].load(), 1) << task;
  }
}

TEST(ParallelTasks, StopsStartingTasksOnceCancelled) {
  std::atomic<bool> cancel{false};
  std::vector<int> ran;
  // One worker fixes the order: task 3 sets the flag yet completes, and 4 to 9 never start.
  const bool finished = run_tasks(10, 1, &cancel, [&](std::size_t task, std::size_t) {
    ran.push_back(static_cast<int>(task));
    if (task == 3) cancel.store(true);
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));

  // Set before the call: nothing runs.
  int count = 0;
  // The flag is still true from the run above.
  EXPECT_FALSE(run_tasks(10, 3, &cancel, [&](std::size_t, std::size_t) { ++count; }));
  EXPECT_EQ(count, 0);
}

TEST(ParallelTasks, PassesOnWhatATaskThrew) {
  EXPECT_THROW(run_tasks(50, 3, nullptr,
                         [](std::size_t task, std::size_t) {
                           // May be thrown on another thread, so run_tasks has to carry it to the
                           // caller.
                           if (task == 17) throw std::runtime_error("task 17");
                         }),
               std::runtime_error);
}

TEST(ParallelTasks, WorkerCount) {
  EXPECT_EQ(worker_count(1, 100), 1u);
  EXPECT_EQ(worker_count(4, 100), 4u);
  EXPECT_EQ(worker_count(4, 2), 2u);    // no more workers than tasks
  EXPECT_EQ(worker_count(4, 0), 1u);    // the caller's thread at least
  // The result depends on the machine, so only the minimum is checked.
  EXPECT_GE(worker_count(0, 100), 1u);  // one per hardware thread
}

}  // namespace
}  // namespace varscreen
