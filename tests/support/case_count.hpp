#pragma once
// How many generated cases a test runs. Under an emulator (the cross
// build's test preset sets VARSCREEN_TEST_CASES=reduced) a test runs a
// smaller table that still holds every kind of case, so that CI stays
// short; everywhere else it runs them all.

#include <cstdlib>
#include <string_view>

namespace varscreen::test_support {

inline bool reduced_cases() {
  const char* setting = std::getenv("VARSCREEN_TEST_CASES");
  return setting != nullptr && std::string_view(setting) == "reduced";
}

// `full` normally, `reduced` under VARSCREEN_TEST_CASES=reduced.
inline int case_count(int full, int reduced) {
  return reduced_cases() ? reduced : full;
}

}  // namespace varscreen::test_support
