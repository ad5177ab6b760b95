#include "explain/app/progress_bar.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace varscreen::explain {
namespace {

TEST(ProgressBar, Lines) {
  EXPECT_EQ(progress_line(0, 10, 10), "[----------] 0/10");
  EXPECT_EQ(progress_line(5, 10, 10), "[#####-----] 5/10");
  EXPECT_EQ(progress_line(10, 10, 10), "[##########] 10/10");
  EXPECT_EQ(progress_line(1, 3, 4), "[#---] 1/3");
}

std::string drawn(bool enabled) {
  std::FILE* out = std::tmpfile();
  {
    ProgressBar bar(out, 2, enabled);
    bar.advance();
    bar.clear();
    bar.advance();
  }
  std::rewind(out);
  std::string text;
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text.push_back(static_cast<char>(c));
  std::fclose(out);
  return text;
}

TEST(ProgressBar, DrawsInPlaceAndLeavesNothingBehind) {
  EXPECT_EQ(drawn(false), "");
  const std::string bar = "[" + std::string(20, '#') + std::string(20, '-') + "] 1/2";
  const std::string full = "[" + std::string(40, '#') + "] 2/2";
  EXPECT_EQ(drawn(true), "\r" + bar + "\x1b[K\r\x1b[K\r" + full + "\x1b[K\r\x1b[K");
}

}  // namespace
}  // namespace varscreen::explain
