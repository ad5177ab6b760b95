#include "explain/input/cell_texts.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace varscreen::explain {

CellTexts::CellTexts(std::size_t width, std::size_t byte_cap)
    : width_(width),
      // The ends are 32-bit: a cap past that range could not be told apart.
      byte_cap_(std::min<std::size_t>(byte_cap, std::numeric_limits<std::uint32_t>::max())) {}

bool CellTexts::push_back(std::string_view text) {
  if (text.size() > byte_cap_ - bytes_.size()) return false;
  bytes_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  return true;
}

std::string_view CellTexts::at(std::size_t row, std::size_t column) const {
  const std::size_t cell = row * width_ + column;
  const std::size_t begin = cell == 0 ? 0 : ends_[cell - 1];
  return std::string_view(bytes_).substr(begin, ends_[cell] - begin);
}

void CellTexts::retain(const std::vector<bool>& rows, const std::vector<std::size_t>& columns) {
  std::vector<bool> column_kept(width_, false);
  for (const std::size_t column : columns) column_kept[column] = true;
  // Every kept cell moves to a place at or before its own, so one pass
  // from the front compacts both the text and the ends.
  std::size_t read_begin = 0;
  std::size_t written_cells = 0;
  std::size_t written_bytes = 0;
  for (std::size_t cell = 0; cell < ends_.size(); ++cell) {
    const std::size_t begin = read_begin;
    const std::size_t end = ends_[cell];
    read_begin = end;
    if (!rows[cell / width_] || !column_kept[cell % width_]) continue;
    if (written_bytes != begin && end > begin)
      std::memmove(bytes_.data() + written_bytes, bytes_.data() + begin, end - begin);
    written_bytes += end - begin;
    ends_[written_cells++] = static_cast<std::uint32_t>(written_bytes);
  }
  bytes_.resize(written_bytes);
  ends_.resize(written_cells);
  width_ = columns.size();
}

}  // namespace varscreen::explain
