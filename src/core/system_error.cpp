#include "core/system_error.hpp"

#include <cstdio>
#include <cstring>

namespace varscreen {

namespace {

// strerror_r comes in two forms, chosen by the C library and the feature
// macros in force: the GNU one returns the text (perhaps not in the buffer),
// the POSIX one fills the buffer and returns 0 or an error number. An
// overload on the return type takes whichever is declared.

[[maybe_unused]] const char* text_from(const char* gnu_result, ErrorTextBuffer& /*buffer*/,
                                       int /*errnum*/) noexcept {
  return gnu_result;
}

// A value the POSIX form does not know gets the wording of the GNU form, so
// that the text is the same whichever library the program is built with.
[[maybe_unused]] const char* text_from(int posix_result, ErrorTextBuffer& buffer, int errnum) noexcept {
  if (posix_result != 0) (void)std::snprintf(buffer.data(), buffer.size(), "Unknown error %d", errnum);
  return buffer.data();
}

}  // namespace

const char* system_error_text(int errnum, ErrorTextBuffer& buffer) noexcept {
  buffer[0] = '\0';
  return text_from(strerror_r(errnum, buffer.data(), buffer.size()), buffer, errnum);
}

std::string system_error_text(int errnum) {
  ErrorTextBuffer buffer;
  return system_error_text(errnum, buffer);
}

}  // namespace varscreen
