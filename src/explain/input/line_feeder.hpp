#pragma once
// An input cut into pieces that end at line ends (LF, CR LF or a lone CR)
// or at a size, for a parser that must know the line it is on.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "explain/input/input_stream.hpp"

namespace varscreen::explain {

class LineFeeder {
 public:
  explicit LineFeeder(InputStream& input) : input_(input) {}

  // Up to `bytes` of what comes next, not taken (fewer at the end).
  std::string_view look_ahead(std::size_t bytes);
  // Takes `bytes` bytes (at most those looked at).
  void take(std::size_t bytes);

  struct Piece {
    std::string_view bytes;
    bool ends_line = false;
  };
  // The next piece: up to its first line end, or `size` bytes (one more
  // for the LF of a CR LF); nothing at the end of the input.
  std::optional<Piece> next(std::size_t size);

 private:
  void fill(std::size_t bytes);
  std::string_view rest() const noexcept { return {buffer_.get() + at_, size_ - at_}; }

  InputStream& input_;
  // Bytes [at_, size_) of buffer_ are read and not yet taken. The buffer is
  // never zero-filled: only what the input delivers is written, so a short
  // input touches a page or two of it, not all of it.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace varscreen::explain
