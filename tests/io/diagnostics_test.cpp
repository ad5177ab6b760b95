/*
 * Checks the two-line text of a runtime error, first as a returned string and then as the bytes
 * that arrive on descriptor 2.
 */
#include "io/diagnostics.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "io/statements.hpp"

namespace varscreen {
namespace {

TEST(Diagnostics, LocationLineNamesStatementUnitAndFile) {
  const IoError error(kStmtReadHeader, kInputUnit, kInputFileName, "End of file");
  EXPECT_EQ(format_diagnostic(error),
            "At line 16 of file varscreen.cpp (unit = 1, file = 'CLUSDAT')\n"
            "Runtime error: End of file\n");
  EXPECT_EQ(error.statement(), 16);
  EXPECT_EQ(error.unit(), 1);
  EXPECT_EQ(error.file(), "CLUSDAT");
  EXPECT_EQ(error.message(), "End of file");
}

TEST(Diagnostics, FailedOpenHasNoFilePart) {
  // The empty file name is what drops the file part of the location line; the name in the message
  // is plain text.
  const IoError error(kStmtOpenInput, kInputUnit, "", "'CLUSDAT' is a directory");
  EXPECT_EQ(format_diagnostic(error),
            "At line 9 of file varscreen.cpp (unit = 1)\n"
            "Runtime error: 'CLUSDAT' is a directory\n");
}

TEST(Diagnostics, ReportWritesExactlyTheTwoLinesToStandardError) {
  // Redirect descriptor 2 into a temporary file for the duration of the call.
  FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  // Keeps the real standard error open under another number, because dup2 closes what descriptor 2
  // referred to.
  const int saved = dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_GE(dup2(fileno(capture), STDERR_FILENO), 0);
  report_diagnostic(
      IoError(kStmtReadMatrix, kInputUnit, kInputFileName, "Bad real number in item 4 of list input"));
  // Without this, later output to standard error would go on into the temporary file.
  dup2(saved, STDERR_FILENO);
  close(saved);

  // Descriptors made by dup2 share one file offset, which now stands behind the report.
  std::rewind(capture);
  std::string text;
  char chunk[256];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, capture)) > 0) text.append(chunk, got);
  std::fclose(capture);
  // The whole file is compared, so a third line or a missing line end would fail too.
  EXPECT_EQ(text,
            "At line 17 of file varscreen.cpp (unit = 1, file = 'CLUSDAT')\n"
            "Runtime error: Bad real number in item 4 of list input\n");
}

}  // namespace
}  // namespace varscreen
