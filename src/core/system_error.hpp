#pragma once
// The platform's text for an errno value ("No such file or directory"), safe
// to call from any thread at once.

#include <array>
#include <string>

namespace varscreen {

// Room for the longest text the platform gives.
using ErrorTextBuffer = std::array<char, 256>;

// The text, in `buffer` or in storage of the platform's that outlives it;
// allocates nothing, so that it serves where memory has just run out. The
// pointer is valid while `buffer` is.
const char* system_error_text(int errnum, ErrorTextBuffer& buffer) noexcept;

// The same as a string.
std::string system_error_text(int errnum);

}  // namespace varscreen
