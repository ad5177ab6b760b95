/*
 * Screens many input files in parallel and writes their results in input order. The page paths and
 * the JSON output are settled first, so a failure there ends the run before any input is read.
 * Workers then read, explain and write each input's page, and hand back the JSON and summary as
 * text. The calling thread alone prints these texts, the errors and the progress bar, so they need
 * no lock. One failed input does not stop the others, but makes the exit status 1.
 */
#include "explain/batch.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "explain/clusdat_input.hpp"
#include "explain/csv_input.hpp"
#include "explain/explanation.hpp"
#include "explain/file_bytes.hpp"
#include "explain/html_report.hpp"
#include "explain/json_report.hpp"
#include "explain/ordered_pool.hpp"
#include "explain/output_file.hpp"
#include "explain/page_names.hpp"
#include "explain/progress_bar.hpp"
#include "explain/text_summary.hpp"

namespace varscreen::explain {

namespace {

namespace fs = std::filesystem;

// What one input gives: the failure, or the texts to write in turn.
struct InputOutcome {
  // A failure while the page is written can leave the JSON text filled beside the error; both are
  // then put out.
  std::string error;  // the whole message, empty when the input was screened
  std::string json;
  std::string summary;
};

// Where the pages go: one path per input, or none.
std::vector<std::string> page_paths(const Options& options) {
  if (options.html.empty()) return {};
  std::error_code ignored;
  // A single input's page takes the given path itself, unless that is already a folder. Otherwise
  // the path is made a folder holding one page per input.
  if (options.files.size() == 1 && !fs::is_directory(options.html, ignored)) return {options.html};
  std::error_code error;
  fs::create_directories(options.html, error);
  if (error) throw InputError(options.html, 0, "cannot make the folder for the pages: " + error.message());
  std::vector<std::string> paths;
  // The paths stand in the order of the inputs, since run_batch picks a page by its item number.
  for (const std::string& name : page_names(options.files))
    paths.push_back((fs::path(options.html) / name).string());
  return paths;
}

DataSet read_input(const Options& options, const std::string& file) {
  const std::string bytes = read_file_bytes(file);
  if (options.is_csv(file)) {
    CsvOptions csv;
    csv.clusters = options.clusters;
    csv.header = options.no_header ? CsvHeader::Absent : CsvHeader::Detect;
    return read_csv(file, bytes, csv);
  }
  // A cluster count of 0 means none was given, so the one in the file's header stands.
  return read_clusdat(file, bytes,
                      options.clusters > 0 ? std::optional<int>(options.clusters) : std::nullopt);
}

InputOutcome screen_input(const Options& options, const std::string& file, const std::string& page,
                          bool summary, ScreeningScratch& scratch) {
  InputOutcome outcome;
  // Every standard exception is turned into a message here, because work run by the pool must not
  // throw: one leaving a worker thread would end the whole program. The bad_alloc handler has to
  // come before the general one, which would catch it too.
  try {
    const Explanation explanation = explain(read_input(options, file), scratch);
    if (!options.json.empty()) outcome.json = json_line(explanation) + "\n";
    if (summary) outcome.summary = text_summary(explanation);
    if (!page.empty()) write_output_file(page, html_page(explanation));
  } catch (const InputError& error) {
    outcome.error = describe(error);
  } catch (const std::bad_alloc&) {
    outcome.error = "varscreen-explain: " + file + ": out of memory";
  } catch (const std::exception& error) {
    outcome.error = "varscreen-explain: " + file + ": " + error.what();
  }
  return outcome;
}

// Standard output, or the file of --json.
class JsonSink {
 public:
  // An empty path and "-" open nothing, and stream() then gives standard output.
  explicit JsonSink(const std::string& path) : path_(path) {
    if (path.empty() || path == "-") return;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) throw InputError(path, 0, system_error_text(errno));
  }
  ~JsonSink() {
    if (file_ != nullptr) (void)std::fclose(file_);
  }
  JsonSink(const JsonSink&) = delete;
  JsonSink& operator=(const JsonSink&) = delete;

  std::FILE* stream() const { return file_ != nullptr ? file_ : stdout; }
  // Closes the file; false with errno set when something was not written.
  bool close() {
    if (file_ == nullptr) return true;
    // The error flag has to be read before fclose, which ends the stream, and errno is kept aside
    // because fclose may change it.
    const bool ok = std::ferror(file_) == 0;
    const int errnum = errno;
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
    if (!ok) errno = errnum;
    return ok && closed;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

void report(const std::string& message) {
  (void)std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

int run_batch(const Options& options) {
  const std::size_t count = options.files.size();
  std::vector<std::string> pages;
  std::unique_ptr<JsonSink> json;
  try {
    pages = page_paths(options);
    json = std::make_unique<JsonSink>(options.json);
  } catch (const InputError& error) {
    report(describe(error));
    return 1;
  }
  // The text summary is the output of last resort, made only when neither pages nor JSON are asked
  // for.
  const bool summary = options.html.empty() && options.json.empty();
  // No more workers than inputs: 8 jobs for 3 files give 3. No files give 0, which is why one
  // scratch is still made below.
  const unsigned jobs = static_cast<unsigned>(std::min<std::size_t>(options.jobs, count));

  // One scratch for each worker, picked by the worker's number, so that no two threads share one.
  std::vector<std::unique_ptr<ScreeningScratch>> scratch;
  for (unsigned worker = 0; worker < std::max(1U, jobs); ++worker)
    scratch.push_back(std::make_unique<ScreeningScratch>());

  // The bar goes to standard error and shows only for several inputs on a terminal, which keeps
  // control codes out of redirected output.
  ProgressBar progress(stderr, count, count > 1 && ::isatty(STDERR_FILENO) == 1);
  bool failed = false;
  // At most four items per worker may be started ahead of the last one emitted, which bounds the
  // texts held in memory behind a slow input.
  run_in_order<InputOutcome>(
      count, jobs, std::size_t{4} * jobs,
      [&](std::size_t item, unsigned worker) {
        return screen_input(options, options.files[item], pages.empty() ? std::string() : pages[item],
                            summary, *scratch[worker]);
      },
      [&](std::size_t item, const InputOutcome& outcome) {
        if (!outcome.error.empty()) {
          // The bar is taken off first, or the message would run on from it on the same line.
          progress.clear();
          report(outcome.error);
          failed = true;
        }
        if (!outcome.json.empty()) (void)std::fputs(outcome.json.c_str(), json->stream());
        if (!outcome.summary.empty()) {
          progress.clear();
          // A blank line parts a summary from what came before.
          if (item > 0) (void)std::fputs("\n", stdout);
          (void)std::fputs(outcome.summary.c_str(), stdout);
        }
        progress.advance();
      });
  progress.clear();

  // Buffered text may fail to reach the disk only at the close, so its result counts towards the
  // exit status.
  if (!json->close()) {
    report("varscreen-explain: " + json->path() + ": " + system_error_text(errno));
    failed = true;
  }
  // The flush brings out a late write error on standard output, such as a full disk, while it can
  // still be reported.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    report("varscreen-explain: standard output: " + system_error_text(errno));
    failed = true;
  }
  return failed ? 1 : 0;
}

}  // namespace varscreen::explain
