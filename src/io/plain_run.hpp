#pragma once
// A run of plain decimal items read straight from the bytes in the buffer,
// with no step of the reader's state machine between them: the common shape
// of a data matrix, numbers separated by blanks and line feeds. The run
// takes an item only when the item and the separator step after it lie
// wholly in the bytes given and hold nothing but a plain decimal number
// (see read_plain_decimal), blanks and line feeds; at anything else
// (commas, semicolons, slashes, CR, repeat counts, other forms, a number
// or blanks that reach the end of the bytes) it stops, and the reader goes
// on from where the last taken item left it, as if it had read every item
// itself.

#include <cstdint>

#include "io/plain_decimal.hpp"

namespace varscreen {

struct PlainRun {
  std::int64_t items = 0;  // the items taken
  // After the last item taken: where its separator step stopped (just past
  // a line feed, or at the first byte of the next item), and whether it
  // took a line feed. Unset when no item was taken.
  const char* end = nullptr;
  bool line_end = false;
};

namespace plain_run_detail {

// What a byte means to the separator step after an item.
enum class ByteKind : unsigned char {
  Other,     // the first byte of the next item, put back for it
  Blank,     // skipped
  LineFeed,  // ends the step, and the line
  Stop,      // a separator that the reader's own steps handle
};

struct ByteKinds {
  ByteKind of[256] = {};
  constexpr ByteKinds() {
    of[static_cast<unsigned char>(' ')] = ByteKind::Blank;
    of[static_cast<unsigned char>('\t')] = ByteKind::Blank;
    of[static_cast<unsigned char>('\n')] = ByteKind::LineFeed;
    for (const char c : {',', ';', '/', '\r'}) of[static_cast<unsigned char>(c)] = ByteKind::Stop;
  }
};
inline constexpr ByteKinds kByteKinds;

inline ByteKind kind_of(char c) {
  return kByteKinds.of[static_cast<unsigned char>(c)];
}

}  // namespace plain_run_detail

// Reads at most `most` items from the bytes [begin, limit), begin being the
// first byte of an item; store(value) receives each value taken, in order.
template <class Store>
PlainRun read_plain_run(const char* begin, const char* limit, std::int64_t most, Store&& store) {
  using plain_run_detail::ByteKind;
  using plain_run_detail::kind_of;
  const char* p = begin;
  const char* end = nullptr;
  std::int64_t left = most;
  for (; left > 0; --left) {
    double value = 0.0;
    const char* next = read_plain_decimal(p, limit, value);
    if (next == nullptr || next == limit) break;
    ByteKind kind = kind_of(*next);
    if (kind == ByteKind::Blank) {
      do ++next;
      while (next < limit && kind_of(*next) == ByteKind::Blank);
      if (next == limit) break;
      kind = kind_of(*next);
    } else if (kind == ByteKind::Other) {
      break;  // the number runs on into another byte: not a plain item
    }
    if (kind == ByteKind::Stop) break;
    store(value);
    if (kind == ByteKind::Other) {
      end = next;
      p = next;
      continue;
    }
    end = next + 1;
    // The next item after empty lines and blank ones, as the reader looks
    // for it at the start of a line.
    p = end;
    while (p < limit && (kind_of(*p) == ByteKind::Blank || kind_of(*p) == ByteKind::LineFeed)) ++p;
    if (p == limit || kind_of(*p) != ByteKind::Other) {
      --left;
      break;
    }
  }
  PlainRun run;
  run.items = most - left;
  run.end = end;
  // A step that stopped at an item stopped after a blank.
  run.line_end = end != nullptr && end[-1] == '\n';
  return run;
}

}  // namespace varscreen
