#pragma once
// The cells of the row being read, as text. Clearing keeps the strings and
// their buffers, so the next row's cells are copied into memory already
// held rather than allocated afresh: a row of numbers written with 17
// digits is too long for the strings' own small buffer. Only a buffer of
// the size of a number is kept, so that what the rows leave behind stays
// far below the limit on a row's bytes, however long a cell once was.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varscreen::explain {

class RowCells {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const std::string& operator[](std::size_t index) const { return cells_[index]; }
  const std::string& front() const { return cells_.front(); }
  auto begin() const { return cells_.begin(); }
  auto end() const { return cells_.begin() + static_cast<std::ptrdiff_t>(count_); }

  void push_back(std::string_view text) {
    if (count_ < cells_.size()) {
      cells_[count_].assign(text);
    } else {
      cells_.emplace_back(text);
    }
    ++count_;
  }
  void clear() {
    for (std::size_t i = 0; i < count_; ++i) {
      if (cells_[i].capacity() > kKeptCapacity) std::string().swap(cells_[i]);
    }
    count_ = 0;
  }
  std::vector<std::string> copy() const { return {begin(), end()}; }

 private:
  static constexpr std::size_t kKeptCapacity = 64;
  std::vector<std::string> cells_;  // the first count_ are the row's
  std::size_t count_ = 0;
};

}  // namespace varscreen::explain
