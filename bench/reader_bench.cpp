// Reading a full-size input file (10000 objects x 20 variables, one object
// per line, values like "12.345678") from memory, in bytes per second; the
// same size with 17 significant digits per value, as a program writes
// doubles that must read back exactly, in nanoseconds per number; and a
// file whose one matrix value is 100 MB long.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "io/list_reader.hpp"
#include "io/statements.hpp"

namespace {

std::string full_size_file(bool crlf) {
  std::string text = "10000 20 5";
  text += crlf ? "\r\n" : "\n";
  std::uint32_t state = 12345;
  for (int i = 0; i < 10000; ++i) {
    for (int j = 0; j < 20; ++j) {
      state = state * 1664525u + 1013904223u;
      const std::uint32_t whole = (state >> 8) % 100;
      state = state * 1664525u + 1013904223u;
      const std::uint32_t fraction = (state >> 4) % 1000000;
      std::string digits = std::to_string(fraction);
      text += std::to_string(whole) + "." + std::string(6 - digits.size(), '0') + digits;
      text += j + 1 < 20 ? " " : (crlf ? "\r\n" : "\n");
    }
  }
  return text;
}

// 10000 x 20 values written with "%.17g": about a fifth with an exponent,
// the others plain decimals of 17 or more significant digits, some negative.
std::string seventeen_digit_file() {
  std::string text = "10000 20 5\n";
  std::uint64_t state = 88172645463325252u;
  char value[32];
  for (int i = 0; i < 10000; ++i) {
    for (int j = 0; j < 20; ++j) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      const double unit = static_cast<double>(state >> 11) * 0x1.0p-53;
      const int decade = static_cast<int>(state % 10) - 5;  // 1e-5 .. 1e4
      double scaled = unit;
      for (int k = 0; k < decade; ++k) scaled *= 10.0;
      for (int k = 0; k > decade; --k) scaled /= 10.0;
      if ((state >> 5) % 3 == 0) scaled = -scaled;
      std::snprintf(value, sizeof value, "%.17g", scaled);
      text += value;
      text += j + 1 < 20 ? ' ' : '\n';
    }
  }
  return text;
}

void read_text(benchmark::State& state, const std::string& text) {
  const auto ws = std::make_unique<varscreen::Header>();
  const auto a1 = std::make_unique<varscreen::InputMatrix>();
  for (auto _ : state) {
    varscreen::ListReader reader(text, varscreen::kInputUnit, varscreen::kInputFileName);
    reader.read_header(*ws);
    reader.read_matrix(*ws, *a1);
    benchmark::DoNotOptimize(a1->data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_ReadInputFile(benchmark::State& state) {
  read_text(state, full_size_file(false));
}
void BM_ReadInputFileCrLf(benchmark::State& state) {
  read_text(state, full_size_file(true));
}
// Time per number: 200000 values per iteration.
void BM_ReadSeventeenDigitReals(benchmark::State& state) {
  read_text(state, seventeen_digit_file());
  state.counters["ns_per_number"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 200000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One value of a hundred million digits: 1.5 followed by zeros.
void BM_ReadHundredMegabyteValue(benchmark::State& state) {
  const std::string text = "1 1 1\n1.5" + std::string(100000000, '0') + "\n";
  const auto ws = std::make_unique<varscreen::Header>();
  const auto a1 = std::make_unique<varscreen::InputMatrix>();
  for (auto _ : state) {
    varscreen::ListReader reader(text, varscreen::kInputUnit, varscreen::kInputFileName);
    reader.read_header(*ws);
    reader.read_matrix(*ws, *a1);
    benchmark::DoNotOptimize(a1->data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_ReadInputFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInputFileCrLf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSeventeenDigitReals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHundredMegabyteValue)->Unit(benchmark::kMillisecond);
