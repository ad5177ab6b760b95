/*
 * Writes a text in binary mode, so that its line ends stay as given, and turns a failed open,
 * write or close into an InputError.
 */
#include "explain/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/system_error.hpp"
#include "explain/data_set.hpp"

namespace varscreen::explain {

std::string system_error_text(int errnum) {
  return varscreen::system_error_text(errnum);
}

void write_output_file(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw InputError(path, 0, system_error_text(errno));
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
  int errnum = written == text.size() ? 0 : errno;
  // Buffered bytes may reach the disk only at the close, so its failure counts too; an earlier
  // write error keeps precedence.
  if (std::fclose(file) != 0 && errnum == 0) errnum = errno;
  // A short write that set no errno still needs a reason.
  if (written != text.size() && errnum == 0) errnum = EIO;
  if (errnum != 0) throw InputError(path, 0, system_error_text(errnum));
}

}  // namespace varscreen::explain
