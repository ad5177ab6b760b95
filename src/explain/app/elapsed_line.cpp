/*
 * Counts the seconds of a long task on a terminal from a background thread that sleeps on a
 * condition variable between ticks. stop() sets the shared flag under the mutex, wakes the thread
 * and joins it once it has wiped its own line.
 */
#include "explain/app/elapsed_line.hpp"

#include <chrono>

namespace varscreen::explain {

namespace {

// Inputs screened within this time say nothing.
constexpr long kFirstShownAfter = 2;

}  // namespace

std::string elapsed_text(const std::string& what, long seconds) {
  return "varscreen-explain: " + what + ": " + std::to_string(seconds) + " s";
}

ElapsedLine::ElapsedLine(std::FILE* out, std::string what, bool enabled) : out_(out), what_(std::move(what)) {
  if (enabled) thread_ = std::thread([this] { run(); });
}

ElapsedLine::~ElapsedLine() {
  stop();
}

void ElapsedLine::run() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  for (long seconds = 1;; ++seconds) {
    // Each deadline counts from start, so drawing adds no drift; the predicate ends the wait at
    // once if stop() came first.
    if (wake_.wait_until(lock, start + std::chrono::seconds(seconds), [this] { return stopped_; })) break;
    if (seconds < kFirstShownAfter) continue;
    (void)std::fprintf(out_, "\r%s\x1b[K", elapsed_text(what_, seconds).c_str());
    (void)std::fflush(out_);
    shown_ = true;
  }
  if (shown_) {
    (void)std::fputs("\r\x1b[K", out_);
    (void)std::fflush(out_);
  }
}

void ElapsedLine::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace varscreen::explain
