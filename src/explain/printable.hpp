#pragma once
// Text from an input file shown on a terminal: control characters could
// move the cursor or change the terminal, so they are shown as '?'.

#include <string>
#include <string_view>

namespace varscreen::explain {

// `text` with every byte below 0x20 and 0x7f replaced by '?'; at most
// `limit` bytes of it, then "..." when it is longer.
std::string printable(std::string_view text, std::size_t limit = 60);

}  // namespace varscreen::explain
