#include "core/system_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace varscreen {
namespace {

// The errno values the programs report, a value of none, and values the
// platform does not know.
const int kErrnos[] = {0, ENOENT, EACCES, EISDIR, ENOMEM, ENOSPC, EFBIG, EROFS, ENAMETOOLONG, EIO, -1, 9999};

// The texts are those the platform's shared-buffer function gives (the
// text the batch program has always written), in both forms of the call.
TEST(SystemErrorText, IsThePlatformsText) {
  for (const int errnum : kErrnos) {
    const std::string expected = std::strerror(errnum);  // NOLINT: the reference, on one thread
    ErrorTextBuffer buffer;
    EXPECT_STREQ(system_error_text(errnum, buffer), expected.c_str()) << errnum;
    EXPECT_EQ(system_error_text(errnum), expected) << errnum;
  }
}

TEST(SystemErrorText, TellsErrorsApart) {
  EXPECT_FALSE(system_error_text(ENOMEM).empty());
  EXPECT_NE(system_error_text(ENOMEM), system_error_text(EACCES));
  EXPECT_NE(system_error_text(9998), system_error_text(9999));
}

// Threads asking at once for different values each get their own text.
TEST(SystemErrorText, IsSafeOnManyThreads) {
  std::vector<std::string> expected;
  for (const int errnum : kErrnos) expected.push_back(system_error_text(errnum));
  std::vector<int> mismatches(std::size(kErrnos), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < std::size(kErrnos); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        ErrorTextBuffer buffer;
        if (expected[t] != system_error_text(kErrnos[t], buffer)) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < std::size(kErrnos); ++t) EXPECT_EQ(mismatches[t], 0) << kErrnos[t];
}

}  // namespace
}  // namespace varscreen
