#pragma once
// The check, before anything is written, that no output replaces a file of
// the user's by surprise.

#include <optional>
#include <string>
#include <vector>

namespace varscreen::explain {

// An output about to be written, and how its name came about.
struct PlannedOutput {
  std::string path;
  std::string option;  // as the user wrote it, e.g. "--kept=." (for messages)
  // True when the program made the name (a page or a kept table in a
  // folder); false when the user named the file itself.
  bool derived = false;
};

// Why the outputs cannot be written, or nothing when they can:
// - a file whose mode does not let this user write it (no write bit for the
//   owner, group or others as they apply) is never replaced, whoever runs
//   the program: root, whom the system lets replace it, is held to the
//   mode bits too;
// - a name the program made never replaces an existing file (or link, or
//   anything else) unless `overwrite` (--overwrite) is given.
// Standard output ("-"), devices and FIFOs replace nothing and pass.
std::optional<std::string> replacement_refusal(const std::vector<PlannedOutput>& outputs, bool overwrite);

// Whether the mode bits of a file owned by `owner`/`group` with `mode` let
// the user `user` (in the groups `groups`) write it; user 0 may write when
// any write bit is set.
bool mode_lets_write(unsigned mode, unsigned owner, unsigned group, unsigned user,
                     const std::vector<unsigned>& groups);

}  // namespace varscreen::explain
