#pragma once
// Work on many items on several threads, with the results handed over in
// item order.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace varscreen::explain {

// Runs work(item, worker) for item = 0..count-1 on `jobs` threads (worker
// = 0..jobs-1 tells a thread's own scratch apart) and calls emit(item,
// result) on the calling thread for item = 0, 1, 2, ... in turn, each as
// soon as its result is there. No thread starts an item more than `window`
// items ahead of the last one emitted, so the results waiting for their
// turn stay few however many items there are. With one job everything runs
// on the calling thread. work must not throw; emit may (the workers finish
// their items and stop, then the exception goes on).
template <class Result, class Work, class Emit>
void run_in_order(std::size_t count, unsigned jobs, std::size_t window, Work work, Emit emit) {
  jobs = std::max(1U, jobs);
  window = std::max<std::size_t>(window, jobs);
  if (jobs == 1 || count <= 1) {
    for (std::size_t item = 0; item < count; ++item) emit(item, work(item, 0U));
    return;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> done(count);
  std::size_t next = 0;     // the next item to start
  std::size_t emitted = 0;  // items emitted so far
  bool stop = false;

  auto worker = [&](unsigned id) {
    for (;;) {
      std::size_t item = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < emitted + window; });
        if (stop || next >= count) return;
        item = next++;
      }
      Result result = work(item, id);
      {
        const std::lock_guard lock(mutex);
        done[item].emplace(std::move(result));
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(jobs);
  for (unsigned id = 0; id < jobs; ++id) threads.emplace_back(worker, id);

  auto stop_all = [&] {
    {
      const std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads) thread.join();
  };
  try {
    for (std::size_t item = 0; item < count; ++item) {
      std::optional<Result> result;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done[item].has_value(); });
        result.swap(done[item]);
        emitted = item + 1;
      }
      changed.notify_all();
      emit(item, std::move(*result));
    }
  } catch (...) {
    stop_all();
    throw;
  }
  stop_all();
}

}  // namespace varscreen::explain
