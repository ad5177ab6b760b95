#include "explain/input/line_feeder.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace varscreen::explain {

namespace {

constexpr std::size_t kReadSize = 65536;

// Where the first CR or LF of `text` is, or npos. Two memchr passes, the
// second only over the bytes before the first LF: find_first_of would
// look each byte up in the set of two, several times slower on long lines.
std::size_t first_line_end(std::string_view text) {
  const void* const lf = std::memchr(text.data(), '\n', text.size());
  const std::size_t before_lf =
      lf == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
  const void* const cr = std::memchr(text.data(), '\r', before_lf);
  if (cr != nullptr) return static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
  return lf == nullptr ? std::string_view::npos : before_lf;
}

}  // namespace

void LineFeeder::fill(std::size_t bytes) {
  if (size_ - at_ >= bytes || ended_) return;
  const std::size_t kept = size_ - at_;
  const std::size_t needed = std::max(kReadSize, bytes);
  if (capacity_ < needed) {
    auto larger = std::make_unique_for_overwrite<char[]>(needed);
    if (kept > 0) std::memcpy(larger.get(), buffer_.get() + at_, kept);
    buffer_ = std::move(larger);
    capacity_ = needed;
  } else if (kept > 0 && at_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + at_, kept);
  }
  size_ = kept;
  at_ = 0;
  while (size_ < bytes && !ended_) {
    const std::size_t got = input_.read(buffer_.get() + size_, capacity_ - size_);
    size_ += got;
    ended_ = got == 0;
  }
}

std::string_view LineFeeder::look_ahead(std::size_t bytes) {
  fill(bytes);
  return rest().substr(0, bytes);
}

void LineFeeder::take(std::size_t bytes) {
  at_ = std::min(size_, at_ + bytes);
}

std::optional<LineFeeder::Piece> LineFeeder::next(std::size_t size) {
  // One byte past the piece, to see whether a CR at its end starts a CR LF.
  fill(size + 1);
  const std::string_view rest = this->rest();
  if (rest.empty()) return std::nullopt;
  const std::size_t end = first_line_end(rest.substr(0, size));
  Piece piece;
  std::size_t length = std::min(size, rest.size());
  if (end != std::string_view::npos) {
    piece.ends_line = true;
    length = end + 1;
    if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ++length;
  }
  piece.bytes = rest.substr(0, length);
  at_ += length;
  return piece;
}

}  // namespace varscreen::explain
