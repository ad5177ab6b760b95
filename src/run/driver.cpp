#include "run/driver.hpp"

#include <unistd.h>

#include <memory>
#include <type_traits>

#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/report_lines.hpp"
#include "io/report_unit.hpp"
#include "io/statements.hpp"
#include "io/unit_open.hpp"
#include "run/cpu_clock.hpp"
#include "run/screening.hpp"

namespace varscreen {

namespace {

// Every table of a run, zero at start and allocated once, before the run
// begins; nothing else is allocated while the data are clustered.
struct RunState {
  InputMatrix input;
  ScreeningScratch scratch;
  Screening result;
};
// Restarting a run constructs over the old tables without destroying them.
static_assert(std::is_trivially_destructible_v<RunState>);

// Closes the input file's descriptor when the run ends, however it ends.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;

 private:
  int fd_;
};

}  // namespace

int run() {
  // Allocated at the first run and kept: a later run in the same process
  // (the tests, the fuzzers) starts from zeros again without new pages.
  static const auto kept = std::make_unique<RunState>();
  RunState* const state = std::construct_at(kept.get());

  std::unique_ptr<ReportUnit> report;
  try {
    const OpenedUnit input = open_unit(kInputFileName, kInputUnit, kStmtOpenInput);
    const FdGuard input_guard(input.fd);
    report = std::make_unique<ReportUnit>(kReportFileName);

    ListReader reader(input.fd, input.action, kInputUnit, kInputFileName);
    const Header header = reader.read_header();
    if (const auto refusal = header_refusal(header)) {
      throw IoError(kStmtReadHeader, kInputUnit, kInputFileName, *refusal);
    }
    reader.read_matrix(header, state->input);

    const double start = processor_seconds();
    screen(header, state->input, state->scratch, state->result);
    const Ranking& ranking = state->result.ranking;
    for (int rank = 1; rank <= header.nvar; ++rank) {
      report->write_line(ranking_line(rank, ranking.order(rank), ranking.topri(rank)), kStmtWriteRanking);
    }

    const double end = processor_seconds();
    report->write_line(time_line(end - start), kStmtWriteTime);
    report->finish(kStmtWriteTime);
    return 0;
  } catch (const IoError& error) {
    report_diagnostic(error);
    // The held lines are written out at the error exit too.
    if (report) report->close();
    return 2;
  }
}

}  // namespace varscreen
