#pragma once
// An output file that appears whole or not at all.
//
// A regular file, or a name that does not exist yet, is written to a new
// temporary file in the same folder and renamed over the name only by
// commit(), so that a run that fails or is interrupted leaves the old file
// as it was (or no file). Anything else (a device such as /dev/null, a
// FIFO, a terminal) is written directly: it holds nothing to keep.

#include <stdexcept>
#include <string>
#include <string_view>

namespace varscreen::explain {

// Why an output cannot be written: the path and the system's reason.
class OutputError : public std::runtime_error {
 public:
  OutputError(std::string path, const std::string& reason)
      : std::runtime_error(reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class OutputFile {
 public:
  // Opens `path` for writing; throws OutputError when it cannot.
  explicit OutputFile(const std::string& path);
  // Removes the temporary file unless commit() put it in place.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of `bytes`; throws OutputError when the system refuses.
  void write(std::string_view bytes);
  // Ends the file: closes it and, for a replaced file, renames the
  // temporary over the path. Throws OutputError (the old file untouched)
  // when that fails.
  void commit();
  const std::string& path() const { return path_; }
  // True when commit() replaces a file (false for a device or a FIFO).
  bool replaces_a_file() const { return !temporary_.empty(); }

 private:
  std::string path_;       // as named
  std::string target_;     // the file the rename replaces (symbolic links followed)
  std::string temporary_;  // empty when written directly
  int fd_ = -1;
};

// Writes `text` to `path` as a whole: an OutputFile written and committed.
void write_output_file(const std::string& path, std::string_view text);

}  // namespace varscreen::explain
