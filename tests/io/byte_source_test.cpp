#include "io/byte_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/collect_until.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

// Every byte through get(), until the end.
std::string drain(ByteSource& source) {
  std::string out;
  for (int c = source.get(); c != ByteSource::kEof; c = source.get()) out.push_back(static_cast<char>(c));
  return out;
}

// The folding rule stated plainly: each CR directly followed by LF is dropped.
std::string folded(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(bytes[i]);
  }
  return out;
}

// Every string of up to max_length bytes over {CR, LF, x}, shortest first.
std::vector<std::string> strings_of_cr_lf_x(std::size_t max_length) {
  const char alphabet[] = {'\r', '\n', 'x'};
  std::vector<std::string> strings = {""};
  for (std::size_t begin = 0, length = 0; length < max_length; ++length) {
    const std::size_t end = strings.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (const char c : alphabet) strings.push_back(strings[i] + c);
    }
    begin = end;
  }
  return strings;
}

TEST(ByteSource, FoldsCrLfAcrossEveryChunkBoundary) {
  // All strings of up to 7 bytes over {CR, LF, x}, in chunks of 1 to 4
  // bytes, so that a CR LF pair straddles every possible boundary.
  const std::vector<std::string> inputs = strings_of_cr_lf_x(7);
  for (const std::string& input : inputs) {
    for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
      ByteSource source(input, chunk);
      ASSERT_EQ(drain(source), folded(input)) << "chunk " << chunk;
      EXPECT_EQ(source.get(), ByteSource::kEof);  // the end repeats
    }
  }
}

TEST(ByteSource, UngetWorksAcrossAChunkBoundary) {
  ByteSource source(std::string_view("ab\r\ncd"), 2);
  std::string seen;
  for (int c = source.get(); c != ByteSource::kEof; c = source.get()) {
    // Take each byte twice: put it back once and take it again.
    source.unget();
    const int again = source.get();
    ASSERT_EQ(again, c);
    seen.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(seen, "ab\ncd");
}

TEST(ByteSource, CountsTheLinesTakenAcrossEveryChunkBoundary) {
  // After every get and every unget, line() is 1 + the LFs of the folded
  // bytes taken so far, whatever the chunks.
  const std::vector<std::string> inputs = strings_of_cr_lf_x(6);
  for (const std::string& input : inputs) {
    for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
      SCOPED_TRACE(::testing::PrintToString(input) + " chunk " + std::to_string(chunk));
      ByteSource source(input, chunk);
      std::int64_t expected = 1;
      ASSERT_EQ(source.line(), 1);
      for (int c = source.get(); c != ByteSource::kEof; c = source.get()) {
        const std::int64_t after = expected + (c == '\n' ? 1 : 0);
        ASSERT_EQ(source.line(), after);
        source.unget();
        ASSERT_EQ(source.line(), expected);
        ASSERT_EQ(source.get(), c);
        expected = after;
      }
      EXPECT_EQ(source.line(), expected);
      EXPECT_EQ(source.get(), ByteSource::kEof);
      EXPECT_EQ(source.line(), expected);  // the end adds nothing
    }
  }
}

TEST(ByteSource, CountsTheLinesThatBulkScansPass) {
  bool stop[256] = {};
  stop[static_cast<unsigned char>('!')] = true;
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, ByteSource::kChunkSize}) {
    ByteSource source(std::string_view("a\r\nb\nc!\n\n\nd\r\ne\nf"), chunk);
    std::string ignored;
    EXPECT_EQ(testing::collect_until(source, stop, ignored), '!');
    EXPECT_EQ(source.line(), 3);
    source.discard_line();
    EXPECT_EQ(source.line(), 4);
    source.discard_line();
    source.discard_line();
    EXPECT_EQ(source.line(), 6);
    source.discard_line();
    source.discard_line();
    EXPECT_EQ(source.line(), 8);  // on "f", the last line
    source.discard_line();        // at the end: nothing more
    EXPECT_EQ(source.line(), 8);
  }
}

TEST(ByteSource, BulkScans) {
  bool stop[256] = {};
  stop[static_cast<unsigned char>(' ')] = true;
  stop[static_cast<unsigned char>('\n')] = true;
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, ByteSource::kChunkSize}) {
    ByteSource source(std::string_view(" \t \tabc\r\ndef ghi\r\n\r\nlast"), chunk);
    EXPECT_EQ(source.skip_blanks(), 'a');
    std::string value = "a";
    EXPECT_EQ(testing::collect_until(source, stop, value), '\n');
    EXPECT_EQ(value, "abc");
    value.clear();
    EXPECT_EQ(testing::collect_until(source, stop, value), ' ');
    EXPECT_EQ(value, "def");
    source.discard_line();  // "ghi" and its line end
    EXPECT_EQ(source.get(), '\n');
    value.clear();
    EXPECT_EQ(testing::collect_until(source, stop, value), ByteSource::kEof);
    EXPECT_EQ(value, "last");
    source.discard_line();  // at the end: nothing, no failure
    EXPECT_EQ(source.get(), ByteSource::kEof);
  }
}

TEST(ByteSource, ReadsAFileDescriptorAndEndsOnAFailedRead) {
  const testing::ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += (i % 3 == 0) ? "1.5\r\n" : "2.5 ";
  dir.write("DATA", bytes);
  const int fd = open((dir / "DATA").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ByteSource from_file(fd);
  EXPECT_EQ(drain(from_file), folded(bytes));
  close(fd);

  // A descriptor that cannot be read (opened for writing only) reads as empty.
  const int write_only = open((dir / "DATA").c_str(), O_WRONLY);
  ASSERT_GE(write_only, 0);
  ByteSource refused(write_only);
  EXPECT_EQ(refused.get(), ByteSource::kEof);
  close(write_only);
}

// The batch program reads through a buffer of its own, kept from one run
// to the next: every chunk size gives the bytes and lines of the file, and
// what an earlier source left in the buffer never shows through.
TEST(ByteSource, ReadsAFileDescriptorThroughTheCallersBuffer) {
  const testing::ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += (i % 7 == 0) ? "1.5\r\n" : (i % 5 == 0 ? "\r2\n" : "2.5 ");
  dir.write("DATA", bytes);
  dir.write("SHORT", "7 8\r\n9");
  const std::string expected = folded(bytes);
  const auto lines = static_cast<std::int64_t>(std::count(expected.begin(), expected.end(), '\n'));

  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{4096}, ByteSource::kChunkSize}) {
    SCOPED_TRACE(chunk);
    std::vector<char> buffer(ByteSource::buffer_size(chunk), 'z');
    for (const char* name : {"DATA", "SHORT", "DATA"}) {
      SCOPED_TRACE(name);
      const int fd = open((dir / name).c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ByteSource source(fd, buffer);
      const std::string want = std::string(name) == "DATA" ? expected : "7 8\n9";
      EXPECT_EQ(drain(source), want);
      EXPECT_EQ(source.line(), std::string(name) == "DATA" ? 1 + lines : 2);
      close(fd);
    }
    // The chunks went into the caller's buffer: none of its filling is left
    // where a whole chunk of the longer file was read.
    EXPECT_EQ(std::count(buffer.begin() + 1, buffer.begin() + 1 + static_cast<std::ptrdiff_t>(chunk), 'z'),
              0);
  }
}

}  // namespace
}  // namespace varscreen
