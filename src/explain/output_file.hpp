#pragma once
// Writing a whole output file, with the system's reason when it fails.

#include <string>

namespace varscreen::explain {

// Writes `text` to `path`, replacing it; throws InputError (file `path`, no
// line) with the system's reason when it cannot be written completely.
void write_output_file(const std::string& path, const std::string& text);

// The system's text for an errno value (safe on any thread).
std::string system_error_text(int errnum);

}  // namespace varscreen::explain
