/*
 * Goes through the planned outputs before any is written and gives the message for the first that
 * must not replace what is there, or nothing. A name the program made is refused as soon as it is
 * taken; a regular file the user named is refused only when its mode bits deny this user. The
 * process's groups are looked up once, when a first file reaches the mode check.
 */
#include "explain/app/output_guard.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "explain/input/printable.hpp"

namespace varscreen::explain {

namespace {

// The effective group is put in by hand because getgroups may leave it out; a duplicate does no
// harm to a membership search.
std::vector<unsigned> groups_of_process() {
  std::vector<unsigned> groups = {static_cast<unsigned>(::getegid())};
  // A size of 0 asks for the count alone. Should the second call fail, it gives -1 and the loop
  // adds nothing.
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> extra(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, extra.data());
    for (int i = 0; i < got; ++i) groups.push_back(static_cast<unsigned>(extra[static_cast<std::size_t>(i)]));
  }
  return groups;
}

// The mask drops the file type bits: 0100444 gives "444".
std::string octal_mode(unsigned mode) {
  char text[8];
  (void)std::snprintf(text, sizeof text, "%03o", mode & 0777U);
  return text;
}

}  // namespace

bool mode_lets_write(unsigned mode, unsigned owner, unsigned group, unsigned user,
                     const std::vector<unsigned>& groups) {
  if (user == 0) return (mode & 0222U) != 0;
  // Only the first class that fits decides: with mode 0464 the owner is refused, though the group
  // could write.
  if (user == owner) return (mode & 0200U) != 0;
  if (std::find(groups.begin(), groups.end(), group) != groups.end()) return (mode & 0020U) != 0;
  return (mode & 0002U) != 0;
}

std::optional<std::string> replacement_refusal(const std::vector<PlannedOutput>& outputs, bool overwrite) {
  std::optional<std::vector<unsigned>> groups;
  for (const PlannedOutput& output : outputs) {
    if (output.path == "-") continue;
    struct stat link {};
    // lstat sees a link itself, so a link whose target is gone still counts as a taken name.
    if (::lstat(output.path.c_str(), &link) != 0) continue;  // a new name
    struct stat info {};
    const bool reached = ::stat(output.path.c_str(), &info) == 0;
    // A device or a FIFO is written to, not replaced.
    if (reached && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) continue;
    const std::string name = printable(output.path, 200);
    if (output.derived && !overwrite) {
      return output.option + ": " + name +
             " exists already and is not replaced; --overwrite replaces the files whose names the "
             "outputs take (as when the same command is run again)";
    }
    // Directories and dangling links have no mode to judge here and pass this check.
    if (!reached || !S_ISREG(info.st_mode)) continue;
    if (!groups) groups = groups_of_process();
    if (!mode_lets_write(info.st_mode, info.st_uid, info.st_gid, static_cast<unsigned>(::geteuid()),
                         *groups)) {
      return output.option + ": " + name + " is write-protected (mode " + octal_mode(info.st_mode) +
             ") and is not replaced; make it writable (chmod u+w) or name another file";
    }
  }
  return std::nullopt;
}

}  // namespace varscreen::explain
