/*
 * Reads the processor time used so far by the process, so a caller times work by subtracting two
 * readings.
 */
#include "varscreen/cpu_clock.hpp"

#include <sys/resource.h>

namespace varscreen {

double processor_seconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1.0;
  // Summed in whole microseconds, leaving rounding to the final division.
  const long long micros =
      (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000LL +
      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  return static_cast<double>(micros) / 1.0e6;
}

}  // namespace varscreen
