#pragma once
// Units and statement numbers of the run's input and output statements.
// A diagnostic names the statement that failed by these numbers.

namespace varscreen {

inline constexpr int kInputUnit = 1;
inline constexpr int kReportUnit = 3;
inline constexpr const char* kInputFileName = "CLUSDAT";
inline constexpr const char* kReportFileName = "SOLCLUS";

inline constexpr int kStmtOpenInput = 9;
inline constexpr int kStmtOpenReport = 10;
inline constexpr int kStmtReadHeader = 16;
inline constexpr int kStmtReadMatrix = 17;
inline constexpr int kStmtWriteRanking = 142;
inline constexpr int kStmtWriteTime = 165;

}  // namespace varscreen
