#include "io/report_unit.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <utility>

#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "io/diagnostics.hpp"
#include "io/statements.hpp"
#include "io/unit_open.hpp"

namespace varscreen {

namespace {

constexpr std::size_t kBufferBytes = 8192;
// The buffer's first size: a whole report of 20 variables (798 bytes) and
// the old bytes that its first line covers. Small enough that the unit's
// heap block stays on the page the heap has touched already.
constexpr std::size_t kFirstBufferBytes = 1024;
constexpr char kLineEnd[] = {'\r', '\n'};

// Writes all n bytes, at `offset` for a regular file and at the descriptor's
// own position for anything else (a FIFO cannot take an offset). Returns 0,
// or the errno of the failure; bytes before it may have been written.
int write_all(int fd, bool at_offset, off_t offset, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t done = at_offset ? ::pwrite(fd, bytes, n, offset) : ::write(fd, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return EIO;  // no progress and no error: give up rather than spin
    bytes += done;
    offset += done;
    n -= static_cast<std::size_t>(done);
  }
  return 0;
}

}  // namespace

struct ReportUnit::Impl {
  std::string name;
  UniqueFd file;
  UnitAction action = UnitAction::ReadWrite;
  // A regular file is written at explicit offsets and can be cut. A device
  // or FIFO has no old content to cut, but its first line still goes out at
  // the first write, so that a device that refuses the report (a full one,
  // say) is found out by a diagnostic rather than lost silently at the close.
  bool regular = false;
  // False while an old content may lie beyond the lines written so far.
  bool at_end = true;
  off_t position = 0;  // file offset of buffer[0]
  std::size_t held = 0;
  // The held lines, at most kBufferBytes; after them, at the first write
  // over an old report, the old bytes that the held line covers (see
  // replace_old_content). Grown as they need it, up to twice kBufferBytes;
  // not cleared: only bytes written into it are read.
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;

  // Makes room for `bytes` bytes, keeping the held ones.
  void reserve(std::size_t bytes) {
    if (bytes <= capacity) return;
    const std::size_t grown = std::min(std::max({bytes, kFirstBufferBytes, 2 * capacity}), 2 * kBufferBytes);
    auto larger = std::make_unique_for_overwrite<char[]>(grown);
    std::copy_n(buffer.get(), held, larger.get());
    buffer = std::move(larger);
    capacity = grown;
  }

  int write_out() {
    const int error = write_all(file.get(), regular, position, buffer.get(), held);
    if (error == 0) {
      position += static_cast<off_t>(held);
      held = 0;
    }
    return error;
  }

  void fail(int statement, int error) const {
    throw IoError(statement, kReportUnit, name, system_error_text(error));
  }

  void replace_old_content(int statement);
};

// The first write statement of a file with content: the held line is written
// over the start of the old report, then the file is cut right after it.
// Should the write or the cut fail, the old bytes that were overwritten are
// put back and the file is cut back to its old length, so that a failed run
// leaves the old report as it was wherever the platform still lets us write.
// (Cutting first would lose the old report on a failing write; writing
// first risks only the bytes saved here.) A write-only unit cannot read
// the old bytes and gets no such repair.
void ReportUnit::Impl::replace_old_content(int statement) {
  if (!regular) {
    if (const int error = write_out()) {
      held = 0;  // nothing of a failed first write is tried again at the close
      fail(statement, error);
    }
    at_end = true;
    return;
  }

  struct stat status {};
  const bool sized = ::fstat(file.get(), &status) == 0;
  const off_t old_size = sized ? status.st_size : 0;
  // The old bytes that the write-out covers, to put them back if the
  // replacing fails half way: in the buffer right after the held line, on
  // the page that the line is on. (An 8 KiB array on the stack instead
  // cost every run a page of stack below it.)
  std::size_t wanted = 0;
  if (sized && action == UnitAction::ReadWrite && position < old_size) {
    wanted = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(held), old_size - position));
  }
  reserve(held + wanted);
  char* const old_bytes = buffer.get() + held;
  std::size_t saved = 0;
  while (saved < wanted) {
    const ssize_t got =
        ::pread(file.get(), old_bytes + saved, wanted - saved, position + static_cast<off_t>(saved));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    saved += static_cast<std::size_t>(got);
  }

  const off_t start = position;
  const off_t end = position + static_cast<off_t>(held);
  int error = write_out();
  if (error == 0 && ::ftruncate(file.get(), end) != 0) error = errno;
  if (error != 0) {
    // Best effort: the failure being reported is the one above.
    if (write_all(file.get(), true, start, old_bytes, saved) == 0 && sized && end > old_size) {
      [[maybe_unused]] const int ignored = ::ftruncate(file.get(), old_size);
    }
    // The close must not write the line over the restored report again.
    held = 0;
    fail(statement, error);
  }
  at_end = true;
}

ReportUnit::ReportUnit(const std::string& name) : impl_(new Impl) {
  try {
    OpenedUnit opened = open_unit(name, kReportUnit, kStmtOpenReport);
    impl_->name = name;
    impl_->file = std::move(opened.fd);
    impl_->action = opened.action;
    struct stat status {};
    if (::fstat(impl_->file.get(), &status) == 0 && S_ISREG(status.st_mode)) {
      impl_->regular = true;
      impl_->at_end = status.st_size == 0;
    } else {
      impl_->regular = false;
      impl_->at_end = false;
    }
  } catch (...) {
    delete impl_;
    throw;
  }
}

ReportUnit::~ReportUnit() {
  close();
  delete impl_;
}

void ReportUnit::write_line(std::string_view line, int statement) {
  Impl& unit = *impl_;
  assert(unit.file.valid() && "report unit written after it was closed");
  if (unit.action == UnitAction::Read) {
    throw IoError(statement, kReportUnit, unit.name, "Cannot write to file opened for READ");
  }
  const std::size_t record = line.size() + sizeof kLineEnd;
  // A line always fits the buffer whole; the report's lines are 37 and 16
  // characters.
  assert(record <= kBufferBytes && "report line longer than the unit's buffer");
  if (unit.held + record > kBufferBytes) {
    if (const int error = unit.write_out()) unit.fail(statement, error);
  }
  unit.reserve(unit.held + record);
  std::copy(line.begin(), line.end(), unit.buffer.get() + unit.held);
  unit.held += line.size();
  std::copy(std::begin(kLineEnd), std::end(kLineEnd), unit.buffer.get() + unit.held);
  unit.held += sizeof kLineEnd;
  if (!unit.at_end) unit.replace_old_content(statement);
}

void ReportUnit::finish(int statement) {
  Impl& unit = *impl_;
  if (!unit.file.valid()) return;
  int error = unit.held > 0 ? unit.write_out() : 0;
  unit.held = 0;  // a failed write-out is not tried again by close()
  if (const int close_error = unit.file.close(); close_error != 0 && error == 0) error = close_error;
  if (error != 0) unit.fail(statement, error);
}

// After a failed run the held lines still go out as the unit closes. A
// failure here is not reported: the run's exit status stays what it was.
void ReportUnit::close() {
  Impl& unit = *impl_;
  if (!unit.file.valid()) return;
  if (unit.held > 0) {
    [[maybe_unused]] const int ignored = unit.write_out();
  }
  unit.held = 0;
  unit.file.reset();
}

}  // namespace varscreen
