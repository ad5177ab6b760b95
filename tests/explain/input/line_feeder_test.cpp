// The line feeder over inputs that deliver their bytes a few at a time: the
// pieces put back together are the input, every piece ends at a line end or
// at its size, and looking ahead past the buffer keeps the bytes not taken.

#include "explain/input/line_feeder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace varscreen::explain {
namespace {

// Delivers at most `step` bytes per read, as a pipe may.
class Trickle : public InputStream {
 public:
  Trickle(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, step_, text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t step_;
  std::size_t at_ = 0;
};

std::string long_lines() {
  std::string text;
  for (int line = 0; line < 40; ++line) {
    text.append(static_cast<std::size_t>(line) * 5000 + 1, static_cast<char>('a' + line % 26));
    text += line % 3 == 0 ? "\r\n" : (line % 3 == 1 ? "\n" : "\r");
  }
  return text + "tail without an end";
}

TEST(LineFeeder, PiecesRebuildTheInputWhateverTheReadSizes) {
  const std::string text = long_lines();
  for (const std::size_t step :
       {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{65536}, std::size_t{1} << 20}) {
    for (const std::size_t piece :
         {std::size_t{3}, std::size_t{100}, std::size_t{70000}, std::size_t{300000}}) {
      SCOPED_TRACE("step " + std::to_string(step) + ", piece " + std::to_string(piece));
      Trickle input(text, step);
      LineFeeder feeder(input);
      std::string rebuilt;
      while (const auto next = feeder.next(piece)) {
        const std::string_view bytes = next->bytes;
        ASSERT_FALSE(bytes.empty());
        const std::size_t end = bytes.find_first_of("\r\n");
        if (next->ends_line) {
          // One line end, at the end (CR LF counts as one).
          ASSERT_NE(end, std::string_view::npos);
          EXPECT_TRUE(end + 1 == bytes.size() || (bytes.substr(end) == "\r\n"));
        } else {
          EXPECT_EQ(end, std::string_view::npos);
          EXPECT_TRUE(bytes.size() == piece || rebuilt.size() + bytes.size() == text.size());
        }
        rebuilt += bytes;
      }
      EXPECT_EQ(rebuilt, text);
    }
  }
}

TEST(LineFeeder, LookingAheadKeepsWhatWasNotTaken) {
  const std::string text = long_lines();
  Trickle input(text, 333);
  LineFeeder feeder(input);
  EXPECT_EQ(feeder.look_ahead(10), text.substr(0, 10));
  feeder.take(4);
  // Beyond the first buffer: the untaken bytes move and the rest is read.
  EXPECT_EQ(feeder.look_ahead(150000), text.substr(4, 150000));
  feeder.take(149990);
  EXPECT_EQ(feeder.look_ahead(20), text.substr(149994, 20));
  feeder.take(20);
  std::string rest;
  while (const auto next = feeder.next(1000)) rest += next->bytes;
  EXPECT_EQ(rest, text.substr(150014));
  EXPECT_EQ(feeder.look_ahead(5), "");
}

}  // namespace
}  // namespace varscreen::explain
