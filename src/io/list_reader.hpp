#pragma once
// The free-form reader of the input file: two read statements (the header,
// then the data matrix), each reading a list of values separated by blanks,
// commas, semicolons or line ends, with null values, repeat counts r*c and
// an early stop by a slash.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/workspace.hpp"
#include "io/byte_source.hpp"
#include "io/unit_open.hpp"

namespace varscreen {

// How real items are read. Full sends every item through the checking
// scanner. Tokens lets a plain decimal number go straight to the
// conversion, one item at a time through the reader's steps. Fast also
// reads runs of such numbers, separated by blanks and line feeds, straight
// from the buffer without those steps. All three give the same values and
// diagnostics (tests and fuzzing hold them to it).
enum class RealItemPath { Fast, Tokens, Full };

class ListReader {
 public:
  // Reads from an open file descriptor connected as `unit` under `file`
  // (the name shown in diagnostics). Does not take ownership of fd.
  ListReader(int fd, UnitAction action, int unit, std::string file);
  // The same, reading into the caller's buffer (see ByteSource).
  ListReader(int fd, std::span<char> read_buffer, UnitAction action, int unit, std::string file);
  // Reads from bytes in memory (tests and fuzzing); action read-write. The
  // bytes arrive in chunks of chunk_size, as from a file.
  ListReader(std::string_view bytes, int unit, std::string file, RealItemPath path = RealItemPath::Fast,
             std::size_t chunk_size = ByteSource::kChunkSize);
  ~ListReader();
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // Header statement: nobj, nvar, ncl; a value after an early slash is 0.
  // Throws IoError (statement 16) on failure.
  Header read_header();
  // The same into `header`, value by value: when the statement fails, the
  // values read before the failure are there.
  void read_header(Header& header);

  // Matrix statement: input(i, j) for i = 1..nobj, j = 1..nvar, object by
  // object; an entry after an early slash keeps its value. Entries beyond
  // the capacities of the input matrix are read but not stored. Throws
  // IoError (statement 17) on failure.
  void read_matrix(const Header& header, InputMatrix& input);

  // The line of the input (from 1) that the reader has reached: the line
  // its next byte is on.
  std::int64_t line() const;
  // The line of the input where the last failure was found: line(), except
  // that an end of the input met after its final LF lies on that last line.
  std::int64_t failure_line() const;
  // The item (from 1) of the current statement that the reader has reached,
  // or 0 before its first item.
  std::int64_t item() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace varscreen
