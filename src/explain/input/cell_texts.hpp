#pragma once
// The text of a table's cells as the file writes them, row by row, in one
// buffer: a few bytes beside each number rather than a string each, within
// a fixed number of bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varscreen::explain {

class CellTexts {
 public:
  CellTexts() = default;
  // Rows of `width` cells holding at most `byte_cap` bytes of text in all.
  CellTexts(std::size_t width, std::size_t byte_cap);

  std::size_t width() const { return width_; }
  std::size_t rows() const { return width_ == 0 ? 0 : ends_.size() / width_; }
  std::size_t bytes() const { return bytes_.size(); }

  // Adds the next cell (row by row); false, with nothing added, when its
  // text would pass the cap.
  bool push_back(std::string_view text);
  std::string_view at(std::size_t row, std::size_t column) const;

  // Keeps, in place, the rows whose entry in `rows` is true and of each the
  // columns listed (from 0, ascending).
  void retain(const std::vector<bool>& rows, const std::vector<std::size_t>& columns);

 private:
  std::size_t width_ = 0;
  std::size_t byte_cap_ = 0;
  std::string bytes_;
  std::vector<std::uint32_t> ends_;  // where each cell's text ends in bytes_
};

}  // namespace varscreen::explain
