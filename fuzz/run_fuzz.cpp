// A whole run on arbitrary bytes as "CLUSDAT", in a private temporary
// directory that also holds an old "SOLCLUS". After each run the outcome is
// checked against what a run may leave behind:
//   exit 0: the report is exactly k ranking lines and the time line, k being
//           the variable count of the same header, with ranks 1..k in order,
//           every variable once, the literals in place, totals that never
//           increase down the ranking, and nothing on the console;
//   exit 2: a two-line diagnostic on standard error and the old "SOLCLUS"
//           byte for byte unchanged (a bad "CLUSDAT" always fails before the
//           first report line);
//   exit 1: accepted (memory for the files ran out).
// Anything else aborts with a description of the violation.
//
// The run changes into the temporary directory only while it runs, so that
// the corpus paths given to libFuzzer keep their meaning. A crash inside the
// run leaves its reproducer relative to that directory unless
// -artifact_prefix is an absolute path (fuzz/run-all passes one).
// Sanitizer reports and the findings of this harness go to a copy of the
// original standard error, which stays connected while the run's standard
// error is captured; with -close_fd_mask=2 libFuzzer's own messages do too.

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/statements.hpp"
#include "run/driver.hpp"
#include "run/screening.hpp"

namespace {

constexpr std::size_t kRankingLineBytes = 39;
constexpr std::size_t kTimeLineBytes = 18;

std::string scratch_dir;  // absolute path of the run's directory
int home_dir_fd = -1;     // the directory the fuzzer was started in
int report_fd = -1;       // a copy of the original standard error

[[noreturn]] void finding(const std::string& what, std::string_view clusdat) {
  std::string escaped;
  for (const char c : clusdat.substr(0, 512)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      escaped += c;
    } else {
      static const char kHex[] = "0123456789abcdef";
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xf];
    }
  }
  ::dprintf(report_fd >= 0 ? report_fd : STDERR_FILENO, "run_fuzz: %s\nCLUSDAT (%zu bytes): \"%s\"%s\n",
            what.c_str(), clusdat.size(), escaped.c_str(), clusdat.size() > 512 ? " ..." : "");
  std::abort();
}

[[noreturn]] void setup_failure(const char* what) {
  std::fprintf(stderr, "run_fuzz: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

void write_file(const char* name, std::string_view bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) setup_failure(name);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      setup_failure(name);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::string read_fd(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string read_file(const char* name) {
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return "<missing>";
  std::string text = read_fd(fd);
  ::close(fd);
  return text;
}

// An old report longer than any new one (20 x 39 + 18 = 798 bytes), so that
// a successful run must cut it and a failed one must leave all of it.
const std::string& old_report() {
  static const std::string text = [] {
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "OLD REPORT LINE " + std::to_string(1000 + i) + " 0123456789\r\n";
    return lines;
  }();
  return text;
}

void cleanup() {
  if (scratch_dir.empty()) return;
  for (const char* name : {"CLUSDAT", "SOLCLUS", "stdout.txt", "stderr.txt"}) {
    ::unlink((scratch_dir + "/" + name).c_str());
  }
  ::rmdir(scratch_dir.c_str());
}

void set_up() {
  report_fd = ::dup(STDERR_FILENO);
  if (report_fd < 0) setup_failure("dup of standard error");
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(report_fd)));

  home_dir_fd = ::open(".", O_RDONLY | O_DIRECTORY);
  if (home_dir_fd < 0) setup_failure("open of the working directory");
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/varscreen-run-fuzz.XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  if (::mkdtemp(path.data()) == nullptr) setup_failure("mkdtemp");
  scratch_dir = path.data();
  std::atexit(cleanup);
}

// "    7" for 7 in a width-5 field, built without any library formatting.
std::string integer_field5(int value) {
  std::string digits;
  do {
    digits.insert(0, 1, static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return std::string(5 - digits.size(), ' ') + digits;
}

// A right-justified positive integer without leading zeros, or -1.
long parse_integer_field(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size() || field[i] == '0') return -1;
  long value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return -1;
    value = value * 10 + (field[i] - '0');
  }
  return value;
}

// A finite fixed-point field with `decimals` decimals and room for the
// leading 0 (true of both report fields): blanks, an optional minus, the
// integer digits without leading zeros or a single 0, the point and the
// decimals. Returns false when the field has another shape; otherwise sets
// `scaled` to the value times 10^decimals.
bool parse_fixed_field(std::string_view field, int decimals, long long& scaled) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool minus = false;
  if (i < field.size() && field[i] == '-') {
    minus = true;
    ++i;
  }
  const std::size_t point = field.find('.', i);
  if (point == std::string_view::npos || field.size() - point - 1 != static_cast<std::size_t>(decimals)) {
    return false;
  }
  const std::string_view integer = field.substr(i, point - i);
  if (integer.empty() || (integer.size() > 1 && integer[0] == '0')) return false;
  scaled = 0;
  for (const char c : integer) {
    if (c < '0' || c > '9') return false;
    scaled = scaled * 10 + (c - '0');
  }
  for (const char c : field.substr(point + 1)) {
    if (c < '0' || c > '9') return false;
    scaled = scaled * 10 + (c - '0');
  }
  if (minus) scaled = -scaled;
  return true;
}

void check_report(const std::string& report, int k, std::string_view clusdat) {
  const std::size_t expected_size = static_cast<std::size_t>(k) * kRankingLineBytes + kTimeLineBytes;
  if (report.size() != expected_size) {
    finding("exit 0 with a report of " + std::to_string(report.size()) + " bytes; " + std::to_string(k) +
                " variables need " + std::to_string(expected_size),
            clusdat);
  }
  std::vector<bool> seen(static_cast<std::size_t>(k) + 1, false);
  bool have_previous = false;
  long long previous = 0;
  for (int q = 1; q <= k; ++q) {
    const std::string_view line =
        std::string_view(report).substr((q - 1) * kRankingLineBytes, kRankingLineBytes);
    const std::string where =
        "ranking line " + std::to_string(q) + " '" + std::string(line.substr(0, 37)) + "'";
    if (line.substr(0, 5) != integer_field5(q) || line.substr(5, 10) != " VARIABLE " ||
        line.substr(20, 7) != " TOPRI " || line.substr(37, 2) != "\r\n") {
      finding(where + " is malformed", clusdat);
    }
    const long variable = parse_integer_field(line.substr(15, 5));
    if (variable < 1 || variable > k || seen[static_cast<std::size_t>(variable)]) {
      finding(where + " names a variable out of range or twice", clusdat);
    }
    seen[static_cast<std::size_t>(variable)] = true;

    const std::string_view topri = line.substr(27, 10);
    if (topri == "       NaN") {
      // A NaN total takes part in no exchange and stays at its own rank.
      if (variable != q) finding(where + ": a NaN total moved away from its variable's rank", clusdat);
      continue;
    }
    long long scaled = 0;
    if (!parse_fixed_field(topri, 6, scaled))
      finding(where + ": the total is no finite F10.6 field", clusdat);
    // Every adjusted Rand index is at most 1, so a total is at most k - 1.
    if (scaled > static_cast<long long>(k - 1) * 1000000)
      finding(where + ": the total exceeds k - 1", clusdat);
    if (have_previous && scaled > previous) finding(where + ": the total exceeds the one above it", clusdat);
    have_previous = true;
    previous = scaled;
  }
  if (k == 1 && report.substr(0, kRankingLineBytes) != "    1 VARIABLE     1 TOPRI   0.000000\r\n") {
    finding("a single variable must have the total 0.0", clusdat);
  }

  const std::string_view time =
      std::string_view(report).substr(static_cast<std::size_t>(k) * kRankingLineBytes);
  long long centiseconds = 0;
  if (time.substr(0, 8) != " TIME = " || time.substr(16) != "\r\n" ||
      !parse_fixed_field(time.substr(8, 8), 2, centiseconds) || centiseconds < 0) {
    finding("malformed time line '" + std::string(time) + "'", clusdat);
  }
}

void check_diagnostic(const std::string& text, std::string_view clusdat) {
  const std::size_t first_end = text.find('\n');
  const std::size_t second_end = first_end == std::string::npos ? first_end : text.find('\n', first_end + 1);
  if (second_end == std::string::npos || second_end + 1 != text.size() || text.rfind("At line ", 0) != 0 ||
      text.compare(first_end + 1, 15, "Runtime error: ") != 0) {
    finding("exit 2 with standard error '" + text + "'", clusdat);
  }
}

// The variable count of the header, read the way the run reads it.
int header_variables(std::string_view clusdat) {
  static varscreen::Header ws;
  ws.nobj = 0;
  ws.nvar = 0;
  ws.ncl = 0;
  varscreen::ListReader reader(clusdat, varscreen::kInputUnit, varscreen::kInputFileName);
  try {
    reader.read_header(ws);
  } catch (const varscreen::IoError& error) {
    finding(std::string("exit 0, but the header alone fails: ") + error.what(), clusdat);
  }
  return ws.nvar > 0 ? ws.nvar : 0;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::string report;
};

Outcome run_in_scratch_dir(std::string_view clusdat) {
  if (::chdir(scratch_dir.c_str()) != 0) setup_failure("chdir to the scratch directory");
  write_file("CLUSDAT", clusdat);
  write_file("SOLCLUS", old_report());

  std::fflush(stdout);
  std::fflush(stderr);
  const int out_capture = ::open("stdout.txt", O_RDWR | O_CREAT | O_TRUNC, 0644);
  const int err_capture = ::open("stderr.txt", O_RDWR | O_CREAT | O_TRUNC, 0644);
  const int saved_out = ::dup(STDOUT_FILENO);
  const int saved_err = ::dup(STDERR_FILENO);
  if (out_capture < 0 || err_capture < 0 || saved_out < 0 || saved_err < 0) setup_failure("capture files");
  ::dup2(out_capture, STDOUT_FILENO);
  ::dup2(err_capture, STDERR_FILENO);

  Outcome outcome;
  std::string escaped_exception;
  try {
    outcome.status = varscreen::run();
  } catch (const std::exception& error) {
    escaped_exception = std::string("run() threw: ") + error.what();
  } catch (...) {
    escaped_exception = "run() threw a non-standard exception";
  }

  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out, STDOUT_FILENO);
  ::dup2(saved_err, STDERR_FILENO);
  ::close(saved_out);
  ::close(saved_err);
  outcome.out = read_fd(out_capture);
  outcome.err = read_fd(err_capture);
  ::close(out_capture);
  ::close(err_capture);
  outcome.report = read_file("SOLCLUS");
  if (::fchdir(home_dir_fd) != 0) setup_failure("chdir back");
  if (!escaped_exception.empty()) finding(escaped_exception, clusdat);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view clusdat(reinterpret_cast<const char*>(data), size);
  const Outcome outcome = run_in_scratch_dir(clusdat);

  if (!outcome.out.empty()) finding("the run wrote to standard output: '" + outcome.out + "'", clusdat);
  switch (outcome.status) {
    case 0:
      if (!outcome.err.empty()) finding("exit 0 with standard error '" + outcome.err + "'", clusdat);
      check_report(outcome.report, header_variables(clusdat), clusdat);
      break;
    case 2:
      check_diagnostic(outcome.err, clusdat);
      if (outcome.report != old_report()) {
        finding("exit 2 changed the old SOLCLUS; it now holds " + std::to_string(outcome.report.size()) +
                    " bytes:\n" + outcome.report.substr(0, 200),
                clusdat);
      }
      break;
    case 1:
      break;
    default:
      finding("exit status " + std::to_string(outcome.status), clusdat);
  }
  return 0;
}
