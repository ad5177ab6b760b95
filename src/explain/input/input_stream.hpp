#pragma once
// An input read a piece at a time, whatever it is: a file, standard input
// ("-"), a gzip-compressed file (a name ending in ".gz"), or bytes in
// memory. Nothing is read ahead beyond one piece, so an endless input costs
// no more memory than a short one.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace varscreen::explain {

class InputStream {
 public:
  virtual ~InputStream() = default;
  InputStream() = default;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Up to `size` bytes into `buffer`; 0 only at the end. Throws InputError
  // (without a line) naming the system's or the decompressor's reason, and
  // Interrupted when a signal has arrived.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// Opens `path` ("-" is standard input); throws InputError without a line
// when it cannot be opened or is a folder.
std::unique_ptr<InputStream> open_input(const std::string& path);

// The bytes of `text` (which must outlive the stream).
std::unique_ptr<InputStream> memory_input(std::string_view text);

// Whether `path` is read through the decompressor.
bool is_gzip_name(const std::string& path);

}  // namespace varscreen::explain
