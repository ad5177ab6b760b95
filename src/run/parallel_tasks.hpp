#pragma once
// Independent tasks spread over threads. Each task writes only its own
// results, so the bits do not depend on which thread ran which task.

#include <atomic>
#include <cstddef>
#include <functional>

namespace varscreen {

// Runs body(task, worker) once for every task = 0..count-1 on `workers`
// threads (the calling one among them); worker is 0..workers-1, and one
// worker runs one task at a time. Before each task *cancel is read: once
// it is true no further task starts and the call returns false (true when
// every task ran). Something thrown by a body stops the others' next tasks
// and is thrown again here once every thread has ended.
bool run_tasks(std::size_t count, std::size_t workers, const std::atomic<bool>* cancel,
               const std::function<void(std::size_t task, std::size_t worker)>& body);

// The number of workers for `threads` (0: one per hardware thread) and
// `tasks`: at least 1, at most tasks. threads must not be negative.
std::size_t worker_count(int threads, std::size_t tasks);

}  // namespace varscreen
