#include "varscreen/cpu_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace varscreen {
namespace {

// Processor time is in seconds: it grows with work done and never by more
// than the wall-clock time that passed (one thread).
TEST(ProcessorSeconds, CountsSecondsOfThisProcess) {
  const double start = processor_seconds();
  const auto wall_start = std::chrono::steady_clock::now();
  ASSERT_GE(start, 0.0);

  volatile double sink = 0.0;
  double now = start;
  while (now - start < 0.05) {
    for (int i = 0; i < 100000; ++i) sink = sink + 1.0;
    now = processor_seconds();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

  EXPECT_GE(now - start, 0.05);
  EXPECT_LE(now - start, wall + 0.01);
}

}  // namespace
}  // namespace varscreen
