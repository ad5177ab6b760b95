#pragma once
// The cells of the row being read, as text. A cell is either copied (the
// parser reuses its buffer as soon as it hands a cell over) or borrowed:
// a line cut in place stays in the caller's buffer until its row is
// taken, so its cells need no copy. Clearing keeps the copies' strings and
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
  std::string_view operator[](std::size_t index) const { return cells_[index].text(); }
  std::string_view front() const { return cells_.front().text(); }
  // The buffer that cell `index` keeps for the rows after this one.
  std::size_t kept_capacity(std::size_t index) const { return cells_[index].copy.capacity(); }

  void push_back(std::string_view text) {
    Slot& slot = next_slot();
    slot.copy.assign(text);
    slot.borrowed = false;
  }
  // `text` must stay where it is until clear().
  void push_borrowed(std::string_view text) {
    Slot& slot = next_slot();
    slot.view = text;
    slot.borrowed = true;
  }
  void clear() {
    for (std::size_t i = 0; i < count_; ++i) {
      if (cells_[i].copy.capacity() > kKeptCapacity) std::string().swap(cells_[i].copy);
    }
    count_ = 0;
  }
  std::vector<std::string> copy() const {
    std::vector<std::string> cells;
    cells.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) cells.emplace_back(cells_[i].text());
    return cells;
  }

 private:
  struct Slot {
    std::string copy;
    std::string_view view;  // a borrowed cell's text
    bool borrowed = false;
    // A copy's text is taken afresh at each use: a short copy lives inside
    // its string, which moves when the slots grow.
    std::string_view text() const { return borrowed ? view : std::string_view(copy); }
  };

  Slot& next_slot() {
    if (count_ == cells_.size()) cells_.emplace_back();
    return cells_[count_++];
  }

  static constexpr std::size_t kKeptCapacity = 64;
  std::vector<Slot> cells_;  // the first count_ are the row's
  std::size_t count_ = 0;
};

}  // namespace varscreen::explain
