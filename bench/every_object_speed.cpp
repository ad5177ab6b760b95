// One screening of every object, timed, with the peak memory it adds over
// its input: the program that bench/every_object_speed.py runs on each
// table it has timed numpy's column sort on.
//
//   every_object_speed FILE ROWS COLUMNS CLUSTERS THREADS REPEATS
//
// FILE holds ROWS x COLUMNS doubles, column-major, in this machine's byte
// order. Prints one line: the fastest call's seconds, the call's peak
// resident memory above what the process held before it (over the input's
// bytes), and the working objects. The peak is the kernel's high-water
// mark, reset before the call (Linux's clear_refs).

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "varscreen/varscreen.hpp"

namespace {

// The resident set's figure `key` ("VmRSS:", "VmHWM:") in bytes.
std::size_t status_bytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      std::size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

bool reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: every_object_speed FILE ROWS COLUMNS CLUSTERS THREADS REPEATS\n";
    return 2;
  }
  const std::size_t rows = std::stoull(argv[2]);
  const std::size_t columns = std::stoull(argv[3]);
  const int clusters = std::stoi(argv[4]);
  const int threads = std::stoi(argv[5]);
  const int repeats = std::stoi(argv[6]);
  std::vector<double> values(rows * columns);
  std::ifstream file(argv[1], std::ios::binary);
  file.read(reinterpret_cast<char*>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(double)));
  if (!file) {
    std::cerr << argv[1] << ": fewer than " << values.size() << " doubles\n";
    return 1;
  }
  const auto data = varscreen::MatrixView::column_major(values, rows);
  varscreen::ScreenOptions options;
  options.working_objects = varscreen::WorkingObjects::all;
  options.threads = threads;

  double fastest = std::numeric_limits<double>::infinity();
  double peak_over_input = 0.0;
  std::size_t working = 0;
  for (int r = 0; r < repeats; ++r) {
    if (!reset_peak()) std::cerr << "the peak could not be reset; it counts the input's reading too\n";
    const std::size_t before = status_bytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    auto outcome = varscreen::screen(data, clusters, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!outcome) {
      std::cerr << "refused: " << outcome.refusal().message << '\n';
      return 1;
    }
    const std::size_t peak = status_bytes("VmHWM:");
    working = outcome->objects();
    fastest = std::min(fastest, took.count());
    peak_over_input = std::max(peak_over_input, static_cast<double>(peak - std::min(peak, before)) /
                                                    static_cast<double>(values.size() * sizeof(double)));
  }
  std::printf("%.6f %.3f %zu\n", fastest, peak_over_input, working);
  return 0;
}
