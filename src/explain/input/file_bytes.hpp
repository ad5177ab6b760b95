#pragma once
// The whole content of an input file.

#include <cstddef>
#include <string>

namespace varscreen::explain {

// The bytes of `path`; throws InputError (without a line) naming the
// system's reason when the file cannot be opened or read, and when it has
// more than `most` bytes, before more than a piece past them is held: an
// endless input (a device, a pipe) ends in a refusal.
std::string read_file_bytes(const std::string& path, std::size_t most);

// The refusal of an input of more than `most` bytes, naming the option
// that raises the bound.
[[noreturn]] void refuse_past_byte_bound(const std::string& path, std::size_t most);

// The most bytes of a CLUSDAT file read whole under --max-numbers: a byte
// a number, 100 MB by default, far more than the 10000 objects of 20
// variables that such a file holds need.
std::size_t clusdat_byte_bound(std::size_t max_numbers);

}  // namespace varscreen::explain
