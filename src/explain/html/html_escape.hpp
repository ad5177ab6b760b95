#pragma once
// Text from the input (names, file names) put into a page: as text, never
// as markup.

#include <string>
#include <string_view>

namespace varscreen::explain {

// `text` with & < > " ' written as character references, so that it is
// text both between tags and inside a quoted attribute value. Every text
// of the page that comes from outside goes through here.
std::string html_escape(std::string_view text);

}  // namespace varscreen::explain
