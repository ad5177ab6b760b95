#include "io/unit_open.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "core/system_error.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/statements.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

using testing::ScratchDir;

std::string action_name(UnitAction action) {
  switch (action) {
    case UnitAction::ReadWrite:
      return "readwrite";
    case UnitAction::Read:
      return "read";
    case UnitAction::Write:
      return "write";
  }
  return "?";
}

// Opens name and tells what happened: the action, or the diagnostic.
std::string open_outcome(const std::string& name) {
  try {
    const OpenedUnit opened = open_unit(name, kInputUnit, kStmtOpenInput);
    return action_name(opened.action);
  } catch (const IoError& error) {
    return format_diagnostic(error);
  }
}

std::string open_failure(const std::string& message) {
  return "At line 9 of file varscreen.cpp (unit = 1)\nRuntime error: " + message + "\n";
}

// Root ignores file permissions, so the cases that need them run in a
// forked child under the ids of "nobody". Returns false (with a reason) when
// that is impossible.
bool run_as_nobody(const std::function<std::string()>& body, std::string& answer, std::string& why_not) {
  if (testing::running_as_root() && getpwnam("nobody") == nullptr) {
    why_not = "no user 'nobody' to drop privileges to";
    return false;
  }
  const testing::ChildResult child = testing::in_child(testing::running_as_root(), body);
  if (!child.exited_normally) {
    why_not = "child did not finish";
    return false;
  }
  answer = child.text;
  return true;
}

TEST(UnitOpen, ExistingFileOpensReadWriteAndKeepsItsContent) {
  const ScratchDir dir;
  dir.write("CLUSDAT", "3 2 2\n");
  const OpenedUnit opened = open_unit((dir / "CLUSDAT").string(), kInputUnit, kStmtOpenInput);
  ASSERT_GE(opened.fd.get(), 0);
  EXPECT_EQ(opened.action, UnitAction::ReadWrite);
  EXPECT_NE(fcntl(opened.fd.get(), F_GETFD) & FD_CLOEXEC, 0);
  char bytes[16];
  EXPECT_EQ(read(opened.fd.get(), bytes, sizeof bytes), 6);  // not truncated
  EXPECT_EQ(dir.read("CLUSDAT"), "3 2 2\n");
}

TEST(UnitOpen, MissingFileIsCreatedEmptyAndStays) {
  const ScratchDir dir;
  const OpenedUnit opened = open_unit((dir / "CLUSDAT").string(), kInputUnit, kStmtOpenInput);
  ASSERT_GE(opened.fd.get(), 0);
  EXPECT_EQ(opened.action, UnitAction::ReadWrite);
  ASSERT_TRUE(dir.exists("CLUSDAT"));
  EXPECT_EQ(dir.read("CLUSDAT"), "");
}

TEST(UnitOpen, RefusalsGiveTheirMessages) {
  const ScratchDir dir;
  std::filesystem::create_directory(dir / "CLUSDAT");
  EXPECT_EQ(open_outcome((dir / "CLUSDAT").string()),
            open_failure("'" + (dir / "CLUSDAT").string() + "' is a directory"));

  // A missing directory on the way: the open with creation says ENOENT.
  const std::string missing = (dir / "absent" / "CLUSDAT").string();
  EXPECT_EQ(open_outcome(missing), open_failure("File '" + missing + "' does not exist"));

  // Any other refusal: the platform's text.
  const std::string too_long = (dir / std::string(5000, 'x')).string();
  EXPECT_EQ(open_outcome(too_long), open_failure(system_error_text(ENAMETOOLONG)));
}

TEST(UnitOpen, BareNameInWorkingDirectory) {
  // The run opens "CLUSDAT" by its bare name; the message shows that name.
  const ScratchDir dir;
  std::filesystem::create_directory(dir / "CLUSDAT");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string outcome = open_outcome(kInputFileName);
  std::filesystem::current_path(previous);
  EXPECT_EQ(outcome, open_failure("'CLUSDAT' is a directory"));
}

TEST(UnitOpen, PermissionFallbacksAsUnprivilegedUser) {
  const ScratchDir dir;
  dir.write("READONLY", "4 3 2\n");
  dir.write("WRITEONLY", "4 3 2\n");
  dir.write("NOACCESS", "4 3 2\n");
  chmod((dir / "READONLY").c_str(), 0444);
  chmod((dir / "WRITEONLY").c_str(), 0222);
  chmod((dir / "NOACCESS").c_str(), 0000);
  std::filesystem::create_directory(dir / "locked");
  chmod((dir / "locked").c_str(), 0555);

  std::string answer;
  std::string why_not;
  const bool ran = run_as_nobody(
      [&] {
        std::string result;
        result += open_outcome((dir / "READONLY").string()) + "|";
        result += open_outcome((dir / "NOACCESS").string()) + "|";
        // Missing, in a directory we may not write: read-write and write-only
        // creation are refused, read-only finds nothing.
        result += open_outcome((dir / "locked" / "CLUSDAT").string()) + "|";
        // Write-only: the open succeeds, the header read refuses.
        try {
          const OpenedUnit opened = open_unit((dir / "WRITEONLY").string(), kInputUnit, kStmtOpenInput);
          result += action_name(opened.action) + "|";
          ListReader reader(opened.fd.get(), opened.action, kInputUnit, kInputFileName);
          Header ws;
          reader.read_header(ws);
          result += "header read";
        } catch (const IoError& error) {
          result += format_diagnostic(error);
        }
        return result;
      },
      answer, why_not);
  if (!ran) GTEST_SKIP() << "cannot run as an unprivileged user: " << why_not;
  ASSERT_NE(answer, "cannot drop privileges");
  EXPECT_EQ(answer,
            "read|" +
                open_failure("Permission denied trying to open file '" + (dir / "NOACCESS").string() + "'") +
                "|" +
                open_failure("Permission denied trying to open file '" +
                             (dir / "locked" / "CLUSDAT").string() + "'") +
                "|write|At line 16 of file varscreen.cpp (unit = 1, file = 'CLUSDAT')\n"
                "Runtime error: Cannot read from file opened for WRITE\n");
  EXPECT_FALSE(dir.exists("locked/CLUSDAT"));
  EXPECT_EQ(dir.read("WRITEONLY"), "4 3 2\n");  // never truncated
}

}  // namespace
}  // namespace varscreen
