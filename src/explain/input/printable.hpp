#pragma once
// Text from an input file shown on a terminal: control characters could
// move the cursor or change the terminal, so they are shown as escapes.

#include <string>
#include <string_view>

namespace varscreen::explain {

// `text` with every byte below 0x20 and 0x7f shown as an escape ("\t",
// "\n", "\r", else "\x1b" and the like, a backslash itself as "\\"); at most
// `limit` bytes of it, cut where a UTF-8 character begins, then "..." when
// it is longer.
std::string printable(std::string_view text, std::size_t limit = 60);

// The longest start of `text` of at most `limit` bytes that does not end
// inside a UTF-8 character.
std::string_view utf8_prefix(std::string_view text, std::size_t limit);

}  // namespace varscreen::explain
