#include "io/report_unit.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/system_error.hpp"
#include "io/diagnostics.hpp"
#include "io/report_lines.hpp"
#include "io/statements.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

using testing::ScratchDir;

// The lines of a report of `nvar` variables, each with its CR LF, in order:
// what the file holds after a complete run.
std::vector<std::string> report_lines(int nvar) {
  std::vector<std::string> lines;
  for (int q = 1; q <= nvar; ++q) lines.push_back(ranking_line(q, nvar + 1 - q, 1.0 / q));
  lines.push_back(time_line(12.5));
  return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string bytes;
  for (std::size_t k = 0; k < count; ++k) bytes += lines[k] + "\r\n";
  return bytes;
}

// An old report that is not made of whole new lines, so that any of it left
// behind shows.
std::string old_report(std::size_t size) {
  std::string bytes;
  for (std::size_t k = 0; k < size; ++k) bytes += static_cast<char>('a' + k % 26);
  return bytes;
}

void write_report(ReportUnit& unit, const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) unit.write_line(lines[k], kStmtWriteRanking);
  unit.write_line(lines.back(), kStmtWriteTime);
}

TEST(ReportUnit, NewFileIsCreatedEmptyAndGetsEveryLineAtTheClose) {
  const ScratchDir dir;
  const auto lines = report_lines(3);
  ReportUnit unit((dir / "SOLCLUS").string());
  ASSERT_TRUE(dir.exists("SOLCLUS"));
  EXPECT_EQ(dir.read("SOLCLUS"), "");
  write_report(unit, lines);
  EXPECT_EQ(dir.read("SOLCLUS"), "") << "a new file's lines are held until the close";
  unit.close();
  EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, lines.size()));
  EXPECT_EQ(dir.read("SOLCLUS").size(), 3u * 39 + 18);
}

TEST(ReportUnit, EmptyFileGetsEveryLineAtTheClose) {
  const ScratchDir dir;
  dir.write("SOLCLUS", "");
  const auto lines = report_lines(1);
  {
    ReportUnit unit((dir / "SOLCLUS").string());
    write_report(unit, lines);
    EXPECT_EQ(dir.read("SOLCLUS"), "");
  }  // the destructor closes
  EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, lines.size()));
}

TEST(ReportUnit, OpeningAloneLeavesAnOldReportUntouched) {
  const ScratchDir dir;
  const std::string old = old_report(10000);
  dir.write("SOLCLUS", old);
  {
    ReportUnit unit((dir / "SOLCLUS").string());
    unit.close();
    unit.close();
  }
  EXPECT_EQ(dir.read("SOLCLUS"), old);
}

TEST(ReportUnit, OldReportIsCutAfterTheFirstLineAndReplaced) {
  for (const int nvar : {0, 1, 20}) {
    SCOPED_TRACE(nvar);
    const ScratchDir dir;
    dir.write("SOLCLUS", old_report(10000));
    const auto lines = report_lines(nvar);
    ReportUnit unit((dir / "SOLCLUS").string());
    unit.write_line(lines[0], nvar == 0 ? kStmtWriteTime : kStmtWriteRanking);
    // The first line is on the disk at once and nothing of the old report
    // is left after it.
    EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, 1));
    for (std::size_t k = 1; k < lines.size(); ++k) {
      unit.write_line(lines[k], k + 1 < lines.size() ? kStmtWriteRanking : kStmtWriteTime);
    }
    EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, 1)) << "later lines are held until the close";
    unit.close();
    const std::string report = dir.read("SOLCLUS");
    EXPECT_EQ(report.size(), static_cast<std::size_t>(nvar) * 39 + 18);
    EXPECT_EQ(report, joined(lines, lines.size()));
    unit.close();
    EXPECT_EQ(dir.read("SOLCLUS"), report) << "a second close writes nothing";
  }
}

TEST(ReportUnit, OldReportShorterThanTheFirstLineIsReplaced) {
  const ScratchDir dir;
  dir.write("SOLCLUS", "xyz");
  const auto lines = report_lines(2);
  ReportUnit unit((dir / "SOLCLUS").string());
  write_report(unit, lines);
  EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, 1));
  unit.close();
  EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, lines.size()));
}

TEST(ReportUnit, FullBufferIsWrittenOutAtTheRightOffset) {
  // 8192 bytes hold 210 lines of 39 bytes; the 211th does not fit.
  std::vector<std::string> lines;
  for (int k = 1; k <= 500; ++k) lines.push_back(ranking_line(k, k % 20 + 1, k * 0.001));
  for (const bool with_old : {false, true}) {
    SCOPED_TRACE(with_old ? "old report" : "new file");
    const ScratchDir dir;
    if (with_old) dir.write("SOLCLUS", old_report(30000));
    ReportUnit unit((dir / "SOLCLUS").string());
    // With an old report the first line went out at the cut, so the buffer
    // starts with line 2 at offset 39.
    const std::size_t first_held = with_old ? 1 : 0;
    for (std::size_t k = 0; k < first_held + 210; ++k) unit.write_line(lines[k], kStmtWriteRanking);
    EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, first_held));
    unit.write_line(lines[first_held + 210], kStmtWriteRanking);
    EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, first_held + 210));
    for (std::size_t k = first_held + 211; k < lines.size(); ++k)
      unit.write_line(lines[k], kStmtWriteRanking);
    unit.close();
    EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, lines.size()));
  }
}

TEST(ReportUnit, DeviceThatRefusesTheReportFailsAtTheFirstWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this platform has no /dev/full to write to";
  const ScratchDir dir;
  std::filesystem::create_symlink("/dev/full", dir / "SOLCLUS");
  const std::string name = (dir / "SOLCLUS").string();
  for (const int statement : {kStmtWriteRanking, kStmtWriteTime}) {
    ReportUnit unit(name);
    try {
      unit.write_line(report_lines(0)[0], statement);
      ADD_FAILURE() << "writing to a full device succeeded";
    } catch (const IoError& error) {
      EXPECT_EQ(error.statement(), statement);
      EXPECT_EQ(error.unit(), kReportUnit);
      EXPECT_EQ(error.file(), name);
      EXPECT_EQ(error.message(), system_error_text(ENOSPC));
    }
    unit.close();  // must not throw
  }
}

TEST(ReportUnit, DeviceThatTakesTheReportNeedsNoCut) {
  if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "this platform has no /dev/null to write to";
  const ScratchDir dir;
  std::filesystem::create_symlink("/dev/null", dir / "SOLCLUS");
  ReportUnit unit((dir / "SOLCLUS").string());
  EXPECT_NO_THROW(write_report(unit, report_lines(2)));
  unit.close();
}

// Runs `body` in a forked child (as the user nobody with `as_nobody`) and
// returns its text, with a failure of the unit written out.
std::string in_child(bool as_nobody, const std::function<std::string()>& body) {
  const testing::ChildResult child = testing::in_child(as_nobody, [&] {
    try {
      return body();
    } catch (const IoError& error) {
      return "IoError " + std::to_string(error.statement()) + " " + std::to_string(error.unit()) + " " +
             error.file() + ": " + error.message();
    } catch (const std::exception& error) {
      return std::string("exception: ") + error.what();
    }
  });
  return child.exited_normally ? child.text : child.text + " (child did not exit normally)";
}

bool can_drop_to_nobody() {
  return !testing::running_as_root() || getpwnam("nobody") != nullptr;
}

TEST(ReportUnit, ReadOnlyFileFailsAtTheFirstWriteAndKeepsItsContent) {
  if (!can_drop_to_nobody())
    GTEST_SKIP() << "running as root without a user nobody: a read-only file cannot be";
  for (const int statement : {kStmtWriteRanking, kStmtWriteTime}) {
    SCOPED_TRACE(statement);
    const ScratchDir dir;
    const std::string old = old_report(10000);
    dir.write("SOLCLUS", old);
    std::filesystem::permissions(dir / "SOLCLUS", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
    const std::string line = report_lines(1)[statement == kStmtWriteTime ? 1 : 0];
    const std::string outcome = in_child(testing::running_as_root(), [&] {
      // The unit is named as the run names it, relative to the directory.
      if (chdir(dir.path().c_str()) != 0) return std::string("chdir failed");
      ReportUnit unit(kReportFileName);
      unit.write_line(line, statement);
      return std::string("written");
    });
    EXPECT_EQ(outcome,
              "IoError " + std::to_string(statement) + " 3 SOLCLUS: Cannot write to file opened for READ");
    EXPECT_EQ(dir.read("SOLCLUS"), old);
  }
}

TEST(ReportUnit, WriteOnlyFileIsReplacedAsWell) {
  if (!can_drop_to_nobody())
    GTEST_SKIP() << "running as root without a user nobody: a write-only file cannot be";
  const ScratchDir dir;
  dir.write("SOLCLUS", old_report(10000));
  std::filesystem::permissions(dir / "SOLCLUS", std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::group_write |
                                                    std::filesystem::perms::others_write);
  const auto lines = report_lines(4);
  const std::string outcome = in_child(testing::running_as_root(), [&] {
    ReportUnit unit((dir / "SOLCLUS").string());
    write_report(unit, lines);
    unit.close();
    return std::string("written");
  });
  EXPECT_EQ(outcome, "written");
  EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, lines.size()));
}

TEST(ReportUnit, FailedFirstWriteOverAnOldReportLeavesItIntact) {
  // A file size limit of 20 bytes lets the first line's 39 bytes go out only
  // in part: the write stops at byte 20 and then fails, after overwriting
  // the whole old report.
  const ScratchDir dir;
  const std::string old = old_report(20);
  dir.write("SOLCLUS", old);
  const std::string outcome = in_child(false, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20, 20};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    ReportUnit unit((dir / "SOLCLUS").string());
    try {
      unit.write_line(report_lines(1)[0], kStmtWriteRanking);
    } catch (const IoError& error) {
      unit.close();  // must not write the line again
      throw;
    }
    return std::string("written");
  });
  EXPECT_EQ(outcome, "IoError 142 3 " + (dir / "SOLCLUS").string() + ": " + system_error_text(EFBIG));
  EXPECT_EQ(dir.read("SOLCLUS"), old);
}

// A first line that fills the buffer, over a longer old report: the write
// stops at the size limit, 5000 bytes in, and the 5000 old bytes it
// covered, saved in the unit's buffer after the line, go back in place.
TEST(ReportUnit, FailedFullBufferWriteOverAnOldReportPutsItsBytesBack) {
  const ScratchDir dir;
  const std::string old = old_report(10000);
  dir.write("SOLCLUS", old);
  const std::string outcome = in_child(false, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{5000, 5000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    ReportUnit unit((dir / "SOLCLUS").string());
    unit.write_line(std::string(8190, 'x'), kStmtWriteRanking);
    return std::string("written");
  });
  EXPECT_EQ(outcome, "IoError 142 3 " + (dir / "SOLCLUS").string() + ": " + system_error_text(EFBIG));
  EXPECT_EQ(dir.read("SOLCLUS"), old);
}

// The end of a normal run: held lines that cannot reach the file make the
// run fail with the platform's text at the statement given; the end of a
// failed run writes them out silently.
TEST(ReportUnit, FinishReportsAFailedWriteOutButCloseDoesNot) {
  const ScratchDir dir;
  const auto lines = report_lines(3);
  const auto attempt = [&](bool finish) {
    return in_child(false, [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{50, 50};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
      ReportUnit unit((dir / "SOLCLUS").string());
      write_report(unit, lines);
      if (finish) {
        unit.finish(kStmtWriteTime);
      } else {
        unit.close();
      }
      return std::string("written");
    });
  };
  EXPECT_EQ(attempt(true), "IoError 165 3 " + (dir / "SOLCLUS").string() + ": " + system_error_text(EFBIG));
  EXPECT_EQ(attempt(false), "written");

  ReportUnit unit((dir / "SOLCLUS").string());
  write_report(unit, lines);
  EXPECT_NO_THROW(unit.finish(kStmtWriteTime));
  EXPECT_EQ(dir.read("SOLCLUS"), joined(lines, lines.size()));
}

TEST(ReportUnit, LineAsLongAsTheBufferIsWrittenWhole) {
  const ScratchDir dir;
  ReportUnit unit((dir / "SOLCLUS").string());
  EXPECT_NO_THROW(unit.write_line(std::string(8190, 'x'), kStmtWriteRanking));
  unit.close();
  EXPECT_EQ(dir.read("SOLCLUS"), std::string(8190, 'x') + "\r\n");
}

// A line longer than the buffer, or a write after the unit is closed, is
// the caller's error: an assert stops the program at once.
TEST(ReportUnitDeathTest, CallersErrorsStopTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are compiled out of this build";
#else
  const ScratchDir dir;
  EXPECT_DEATH(
      {
        ReportUnit unit((dir / "SOLCLUS").string());
        unit.write_line(std::string(8191, 'x'), kStmtWriteRanking);
      },
      "longer than the unit's buffer");
  EXPECT_DEATH(
      {
        ReportUnit unit((dir / "SOLCLUS").string());
        unit.close();
        unit.write_line("line", kStmtWriteRanking);
      },
      "written after it was closed");
#endif
}

}  // namespace
}  // namespace varscreen
