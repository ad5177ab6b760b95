#pragma once
// The whole content of an input file.

#include <string>

namespace varscreen::explain {

// The bytes of `path`; throws InputError (without a line) naming the
// system's reason when the file cannot be opened or read.
std::string read_file_bytes(const std::string& path);

}  // namespace varscreen::explain
