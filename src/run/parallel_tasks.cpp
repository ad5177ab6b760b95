#include "run/parallel_tasks.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace varscreen {

namespace {

bool cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// What the workers share: the next task to take and the first failure.
class TaskQueue {
 public:
  TaskQueue(std::size_t count, const std::atomic<bool>* cancel) : count_(count), cancel_(cancel) {}

  // Runs tasks until none is left, the flag is set or a task failed.
  void work(std::size_t worker, const std::function<void(std::size_t, std::size_t)>& body) {
    try {
      for (;;) {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (cancelled(cancel_)) {
          stop_.store(true, std::memory_order_relaxed);
          was_cancelled_.store(true, std::memory_order_relaxed);
          return;
        }
        const std::size_t task = next_.fetch_add(1, std::memory_order_relaxed);
        if (task >= count_) return;
        body(task, worker);
      }
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stop_.store(true, std::memory_order_relaxed);
    }
  }

  // After every worker has ended: throws the first failure, else says
  // whether every task ran.
  bool finish() {
    if (failure_) std::rethrow_exception(failure_);
    return !was_cancelled_.load(std::memory_order_relaxed);
  }

 private:
  std::size_t count_;
  const std::atomic<bool>* cancel_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> was_cancelled_{false};
  std::mutex mutex_;
  std::exception_ptr failure_;
};

}  // namespace

bool run_tasks(std::size_t count, std::size_t workers, const std::atomic<bool>* cancel,
               const std::function<void(std::size_t task, std::size_t worker)>& body) {
  TaskQueue queue(count, cancel);
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(workers > 0 ? workers - 1 : 0);
    try {
      for (std::size_t worker = 1; worker < workers; ++worker)
        helpers.emplace_back([&queue, &body, worker] { queue.work(worker, body); });
    } catch (...) {
      // A thread that could not start: the ones that did finish the work
      // (the jthreads join as they go), then the failure is passed on.
      queue.work(0, body);
      throw;
    }
    queue.work(0, body);
  }  // joins every helper
  return queue.finish();
}

std::size_t worker_count(int threads, std::size_t tasks) {
  std::size_t wanted = threads > 0 ? static_cast<std::size_t>(threads) : std::thread::hardware_concurrency();
  wanted = std::max<std::size_t>(wanted, 1);
  return std::max<std::size_t>(std::min(wanted, tasks), 1);
}

}  // namespace varscreen
