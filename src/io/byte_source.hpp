#pragma once
// The bytes of the input file, read in large chunks, with every CR LF pair
// folded into a single LF as the bytes arrive (a lone CR is kept). The
// reader takes and puts back one character at a time, so get and unget
// are inline buffer steps; the bulk scans below serve the long runs (blanks,
// a value's characters, the rest of a line) without a call per character.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace varscreen {

class ByteSource {
 public:
  static constexpr int kEof = -1;
  static constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

  // The buffer that chunks of chunk_size bytes are read into.
  static constexpr std::size_t buffer_size(std::size_t chunk_size) { return chunk_size + 2; }

  // Reads from fd (not owned). A failed read counts as the end of the data.
  explicit ByteSource(int fd, std::size_t chunk_size = kChunkSize);
  // The same into the caller's buffer (at least 3 bytes; chunks of
  // buffer_size(chunk) bytes need buffer_size(chunk)), which must outlive
  // the source. It is not cleared: a program that keeps one pays no
  // allocation, and no page for the part that a short file leaves alone.
  ByteSource(int fd, std::span<char> buffer);
  // Reads from memory, in the same chunks as from a file (or in one, when
  // the bytes are fewer than chunk_size).
  explicit ByteSource(std::string_view bytes, std::size_t chunk_size = kChunkSize);

  // The next byte (0..255), or kEof. kEof repeats once reached.
  int get() {
    if (next_ < end_) return static_cast<unsigned char>(*next_++);
    return refill_and_get();
  }
  // Puts back the byte that the last get returned; at most one at a time.
  // The byte before the first byte of a fresh chunk is kept for this.
  void unget() { --next_; }

  // Takes bytes while they are blanks (space or tab); returns the first
  // byte that is not, taken.
  int skip_blanks() {
    int c;
    do c = get();
    while (c == ' ' || c == '\t');
    return c;
  }

  // Hands the bytes before the first byte for which stop_table[byte] is
  // true to take(begin, end), in one or more runs (at least one per chunk
  // the bytes span); returns that byte (or kEof), taken. Nothing is copied,
  // so a run of any length costs no memory.
  template <class Take>
  int scan_until(const bool (&stop_table)[256], Take&& take) {
    for (;;) {
      const char* scan = next_;
      while (scan < end_ && !stop_table[static_cast<unsigned char>(*scan)]) ++scan;
      if (scan > next_) take(static_cast<const char*>(next_), scan);
      next_ = scan;
      if (scan < end_) return static_cast<unsigned char>(*next_++);
      if (!refill()) return kEof;
    }
  }

  // The whole-token path: read(begin, limit) looks at the bytes from the
  // next one to the end of the buffer and returns where its token ends, or
  // nullptr to decline. When the token ends inside the buffer at a byte
  // that stop_table marks, takes the token and that byte and returns the
  // byte; otherwise takes nothing and returns kNoToken, and the caller
  // scans the bytes as usual (a token that reaches the end of the buffer
  // may go on in the next chunk).
  static constexpr int kNoToken = -2;
  template <class Read>
  int take_token(const bool (&stop_table)[256], Read&& read) {
    const char* const token_end = read(static_cast<const char*>(next_), static_cast<const char*>(end_));
    if (token_end == nullptr || token_end >= end_ || !stop_table[static_cast<unsigned char>(*token_end)]) {
      return kNoToken;
    }
    next_ = token_end + 1;
    return static_cast<unsigned char>(*token_end);
  }

  // The bytes from the next one to the end of the buffer, for a reader that
  // walks them itself: read(begin, end) returns where it stopped, and the
  // bytes before that are taken. Nothing is refilled.
  template <class Read>
  void take_buffered(Read&& read) {
    next_ = read(static_cast<const char*>(next_), static_cast<const char*>(end_));
  }

  // Takes bytes up to and including the next LF, or to the end.
  void discard_line();

  // 1 + the LFs taken so far (a CR LF counts once; a byte put back is not
  // taken): the line the next byte is on. The LFs of a chunk are counted
  // once, when it is left, so get() costs nothing more.
  std::int64_t line() const;

  // True once the end of the data has been reached right after an LF: line()
  // then names the line after the last one.
  bool ended_after_line_end() const {
    return at_end_ && next_ == end_ && next_ == buffer_ + 1 && buffer_[0] == '\n';
  }

 private:
  int refill_and_get();
  // Fills the buffer with the next chunk; false at the end of the data.
  bool refill();
  std::size_t read_raw(char* into, std::size_t size);

  int fd_ = -1;
  std::string_view memory_;  // what is left of the in-memory bytes
  bool from_memory_ = false;
  bool at_end_ = false;    // the data source is exhausted
  bool carry_cr_ = false;  // a CR ended the last chunk; its partner is unseen yet
  // [0] keeps the last byte of the previous chunk for unget. Not cleared:
  // only what is read is written, so a short file touches one page of it.
  // Either owned_buffer_ or the caller's.
  std::unique_ptr<char[]> owned_buffer_;
  char* buffer_ = nullptr;
  std::size_t buffer_size_ = 0;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::int64_t line_ends_before_chunk_ = 0;  // LFs in the chunks left so far
};

}  // namespace varscreen
