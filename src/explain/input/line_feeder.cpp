#include "explain/input/line_feeder.hpp"

#include <algorithm>

namespace varscreen::explain {

namespace {

constexpr std::size_t kReadSize = 65536;

}  // namespace

void LineFeeder::fill(std::size_t bytes) {
  if (buffer_.size() - at_ >= bytes || ended_) return;
  buffer_.erase(0, at_);
  at_ = 0;
  while (buffer_.size() < bytes && !ended_) {
    const std::size_t old_size = buffer_.size();
    const std::size_t wanted = std::max(kReadSize, bytes - old_size);
    buffer_.resize(old_size + wanted);
    const std::size_t got = input_.read(buffer_.data() + old_size, wanted);
    buffer_.resize(old_size + got);
    ended_ = got == 0;
  }
}

std::string_view LineFeeder::look_ahead(std::size_t bytes) {
  fill(bytes);
  return std::string_view(buffer_).substr(at_, bytes);
}

void LineFeeder::take(std::size_t bytes) {
  at_ = std::min(buffer_.size(), at_ + bytes);
}

std::optional<LineFeeder::Piece> LineFeeder::next(std::size_t size) {
  // One byte past the piece, to see whether a CR at its end starts a CR LF.
  fill(size + 1);
  const std::string_view rest = std::string_view(buffer_).substr(at_);
  if (rest.empty()) return std::nullopt;
  const std::size_t end = rest.substr(0, size).find_first_of("\r\n");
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
