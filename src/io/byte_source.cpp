#include "io/byte_source.hpp"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

namespace varscreen {

namespace {

// Folds every CR LF in [begin, end) into LF, in place; returns the new end.
char* fold_crlf(char* begin, char* end) {
  char* cr = static_cast<char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
  if (cr == nullptr) return end;
  char* out = cr;
  for (char* in = cr; in < end; ++in) {
    if (*in == '\r' && in + 1 < end && in[1] == '\n') continue;
    *out++ = *in;
  }
  return out;
}

// The LFs in [p, end). std::count widens every comparison to a 64-bit
// count; here sixteen 8-bit lanes in one vector count blocks of up to 255
// bytes each. (The same lanes as a plain array compiled to a 3.9 KB stack
// frame, whose first store reached a page of stack that a short run
// touches nowhere else.)
std::int64_t count_line_feeds(const char* p, const char* end) {
  using Lanes = unsigned char __attribute__((vector_size(16)));
  constexpr std::size_t kLanes = sizeof(Lanes);
  constexpr std::size_t kBlock = kLanes * 255;
  const Lanes line_feed = Lanes{} + static_cast<unsigned char>('\n');
  std::int64_t total = 0;
  while (p < end) {
    const std::size_t block = std::min(static_cast<std::size_t>(end - p), kBlock);
    Lanes lanes{};
    std::size_t i = 0;
    for (; i + kLanes <= block; i += kLanes) {
      Lanes bytes;
      std::memcpy(&bytes, p + i, kLanes);
      // A match is all ones, 255 as an unsigned byte: subtracting it adds 1.
      lanes -= reinterpret_cast<Lanes>(bytes == line_feed);
    }
    for (std::size_t l = 0; l < kLanes; ++l) total += lanes[l];
    for (; i < block; ++i) total += p[i] == '\n' ? 1 : 0;
    p += block;
  }
  return total;
}

}  // namespace

ByteSource::ByteSource(int fd, std::size_t chunk_size)
    : fd_(fd),
      owned_buffer_(std::make_unique_for_overwrite<char[]>(buffer_size(chunk_size))),
      buffer_(owned_buffer_.get()),
      buffer_size_(buffer_size(chunk_size)) {
  buffer_[0] = '\0';
  next_ = end_ = buffer_ + 1;
}

ByteSource::ByteSource(int fd, std::span<char> buffer)
    : fd_(fd), buffer_(buffer.data()), buffer_size_(buffer.size()) {
  assert(buffer.size() >= buffer_size(1) && "read buffer too small for one byte");
  buffer_[0] = '\0';
  next_ = end_ = buffer_ + 1;
}

// Bytes in memory need no chunk larger than themselves: a short text (a
// test's, a fuzz input) then costs a buffer of its own size, not 64 KiB.
ByteSource::ByteSource(std::string_view bytes, std::size_t chunk_size)
    : memory_(bytes),
      from_memory_(true),
      buffer_size_(buffer_size(std::clamp(bytes.size(), std::size_t{1}, chunk_size))) {
  owned_buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size_);
  buffer_ = owned_buffer_.get();
  buffer_[0] = '\0';
  next_ = end_ = buffer_ + 1;
}

std::size_t ByteSource::read_raw(char* into, std::size_t size) {
  if (from_memory_) {
    const std::size_t n = std::min(size, memory_.size());
    std::memcpy(into, memory_.data(), n);
    memory_.remove_prefix(n);
    return n;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;  // a failed read ends the data
  }
}

bool ByteSource::refill() {
  char* const base = buffer_;
  const std::size_t chunk = buffer_size_ - buffer_size(0);
  // The chunk being left was taken whole.
  line_ends_before_chunk_ += count_line_feeds(base + 1, end_);
  // Keep the last byte handed out, so that it can still be put back.
  if (next_ > base + 1) base[0] = next_[-1];
  for (;;) {
    if (at_end_) {
      // Nothing is left to count at the next call.
      next_ = end_ = base + 1;
      return false;
    }
    char* const data = base + 1;
    std::size_t have = 0;
    if (carry_cr_) {
      data[have++] = '\r';
      carry_cr_ = false;
    }
    const std::size_t got = read_raw(data + have, chunk - have + 1);
    if (got == 0) at_end_ = true;
    have += got;
    char* stop = fold_crlf(data, data + have);
    // A CR at the end of a chunk may be the first half of a CR LF: hold it
    // back until the next byte is known.
    if (!at_end_ && stop > data && stop[-1] == '\r') {
      carry_cr_ = true;
      --stop;
    }
    if (stop > data) {
      next_ = data;
      end_ = stop;
      return true;
    }
  }
}

int ByteSource::refill_and_get() {
  if (!refill()) {
    // Keep next_ == end_ so that a later get returns kEof again; unget is
    // never called after kEof.
    return kEof;
  }
  return static_cast<unsigned char>(*next_++);
}

std::int64_t ByteSource::line() const {
  const char* const data = buffer_ + 1;
  if (next_ < data) {
    // The last byte of the previous chunk, put back, is counted there.
    return 1 + line_ends_before_chunk_ - (buffer_[0] == '\n' ? 1 : 0);
  }
  return 1 + line_ends_before_chunk_ + count_line_feeds(data, next_);
}

void ByteSource::discard_line() {
  for (;;) {
    const char* lf =
        static_cast<const char*>(std::memchr(next_, '\n', static_cast<std::size_t>(end_ - next_)));
    if (lf != nullptr) {
      next_ = lf + 1;
      return;
    }
    next_ = end_;
    const int c = refill_and_get();
    if (c == kEof || c == '\n') return;
  }
}

}  // namespace varscreen
