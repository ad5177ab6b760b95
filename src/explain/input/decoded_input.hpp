#pragma once
// A table's text in UTF-8 whatever encoding it was saved in: UTF-16 (a
// spreadsheet's "Unicode text", with its byte-order mark) and Latin-1 are
// turned into UTF-8 as they are read; UTF-8 passes as it is.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explain/input/input_stream.hpp"

namespace varscreen::explain {

enum class Encoding {
  Guess,    // UTF-16 by its byte-order mark, else UTF-8
  Utf8,     // as it is
  Utf16,    // by its byte-order mark, little-endian without one
  Utf16Le,  // little-endian, a byte-order mark dropped
  Utf16Be,  // big-endian, a byte-order mark dropped
  Latin1,   // ISO 8859-1: each byte a character
};

// The encoding an --encoding value names ("utf-8", "utf-16", "utf-16le",
// "utf-16be", "latin1"; any case, with or without the '-'), or nothing.
std::optional<Encoding> encoding_from_text(std::string_view text);

// `input` read as `encoding`. A UTF-16 input is said so in `notices` when
// it was found by its byte-order mark. Throws InputError (without a line)
// for a file that holds UTF-16 without a byte-order mark while UTF-8 is
// guessed, and for a UTF-16 input of an odd number of bytes.
std::unique_ptr<InputStream> decoded_input(InputStream& input, const std::string& file, Encoding encoding,
                                           std::vector<std::string>& notices);

}  // namespace varscreen::explain
