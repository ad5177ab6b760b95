#include "explain/app/batch.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "core/system_error.hpp"
#include "explain/app/kept_names.hpp"
#include "explain/app/ordered_pool.hpp"
#include "explain/app/output_clash.hpp"
#include "explain/app/output_file.hpp"
#include "explain/app/progress_bar.hpp"
#include "explain/html/html_report.hpp"
#include "explain/html/page_names.hpp"
#include "explain/input/clusdat_input.hpp"
#include "explain/input/clusdat_text.hpp"
#include "explain/input/file_bytes.hpp"
#include "explain/input/input_stream.hpp"
#include "explain/input/interruption.hpp"
#include "explain/input/printable.hpp"
#include "explain/input/table_data_set.hpp"
#include "explain/report/explanation.hpp"
#include "explain/report/json_report.hpp"
#include "explain/report/kept_table.hpp"
#include "explain/report/number_text.hpp"
#include "explain/report/text_summary.hpp"

namespace varscreen::explain {

namespace {

namespace fs = std::filesystem;

// What one input gives: the failure, or what to write in turn.
struct InputOutcome {
  bool skipped = false;  // not screened: the run was interrupted
  std::string error;     // the whole message, empty when the input was screened
  std::string notices;   // what the reading guessed or left out, whole lines for standard error
  std::shared_ptr<const Explanation> explanation;  // for the JSON, written in input order
  std::string summary;
  std::string page;          // the page, when it goes to standard output
  std::string kept;          // the kept table, when it goes to standard output
  std::string kept_refusal;  // why the kept table is not written, the input screened all the same
  std::string json;          // the JSON line and its line end, when made ahead (see below)
};

// The JSON line of a data set with at most this many labels and
// agreements is made by the thread that screened it (a few MB at most),
// so that the thread writing the results in order has little to do; a
// larger one is written in pieces as it is made, never held whole.
constexpr std::size_t kJsonMadeAhead = std::size_t{1} << 16;

bool json_made_ahead(const Explanation& explanation) {
  const std::size_t p = explanation.variables();
  return explanation.working() * p + p * p <= kJsonMadeAhead;
}

// Where the outputs of one option go (the pages, the kept tables): one
// path per input ("-" for standard output), or none; and whether they need
// a folder of their own, where they take the names `names_of` gives the
// inputs (asked for only then). Nothing is made yet.
struct OutputPlan {
  std::string folder;  // empty when the outputs need none
  std::vector<std::string> paths;
};

OutputPlan plan_outputs(const std::string& target, const std::vector<std::string>& files,
                        std::vector<std::string> (*names_of)(const std::vector<std::string>&)) {
  OutputPlan plan;
  if (target.empty()) return plan;
  std::error_code ignored;
  if (target == "-" || (files.size() == 1 && !fs::is_directory(target, ignored))) {
    plan.paths = {target};
    return plan;
  }
  plan.folder = target;
  for (const std::string& name : names_of(files)) plan.paths.push_back((fs::path(target) / name).string());
  return plan;
}

std::string planned(const OutputPlan& plan, std::size_t item) {
  return plan.paths.empty() ? std::string() : plan.paths[item];
}

DataSet read_input(const Options& options, const std::string& file, std::vector<std::string>& notices) {
  if (options.is_table(file)) {
    const auto input = open_input(file);
    return read_table_data_set(*input, file, options.table, options.clusters, options.max_numbers, notices);
  }
  const std::string bytes = read_file_bytes(file, clusdat_byte_bound(options.max_numbers));
  DataSet data = read_clusdat(
      file, bytes, options.clusters > 0 ? std::optional<int>(options.clusters) : std::nullopt, &notices);
  if (!options.kept.empty()) data.text = clusdat_text(data);
  return data;
}

// Writes the kept table to `path`, or keeps it for standard output, or
// says why there is none.
void write_kept(const Explanation& explanation, const TableText& text, const std::string& path,
                InputOutcome& outcome) {
  if (explanation.selected_count() == 0) {
    std::string why;
    if (!explanation.chance_measured()) {
      why = "the chance level was not measured (--no-chance-level), so no variable is selected beyond chance";
    } else if (explanation.kept_count() == 0) {
      why = "no variable is kept (a cut needs two variables and a drop between their totals)";
    } else {
      why = "no variable agrees with the others beyond chance (adjusted p-value below " +
            short_text(explanation.result.level, 3) + ")";
    }
    outcome.kept_refusal = "varscreen-explain: " + printable(explanation.file, 200) + ": " + why +
                           ", so no table is written to " +
                           (path == "-" ? std::string("standard output") : printable(path, 200));
  } else if (path == "-") {
    outcome.kept = kept_table(explanation, text);
  } else {
    OutputFile file(path);
    write_kept_table(explanation, text, [&](std::string_view piece) { file.write(piece); });
    file.commit();
  }
}

InputOutcome screen_input(const Options& options, const std::string& file, const std::string& page,
                          const std::string& kept, bool summary, bool json, Screener& screener) {
  InputOutcome outcome;
  std::vector<std::string> notices;
  // The notices are told even when the input is then refused: a wrong
  // guess is often the reason.
  const auto keep_notices = [&] {
    for (const std::string& notice : notices)
      outcome.notices.append("varscreen-explain: ").append(file).append(": ").append(notice).append("\n");
  };
  try {
    stop_if_interrupted();
    DataSet data = read_input(options, file, notices);
    const TableText text = std::move(data.text);
    keep_notices();
    notices.clear();
    ExplainOptions explain_options;
    explain_options.working_objects = options.working_objects_of(file);
    explain_options.scale = options.scale;
    explain_options.group_copies = !options.keep_copies;
    explain_options.copy_tolerance = options.copy_tolerance;
    explain_options.drop_constant = !options.keep_constant;
    explain_options.chance_level = options.chance_level;
    explain_options.level = options.level;
    explain_options.permutations = options.permutations;
    explain_options.seed = options.seed;
    explain_options.stability = options.stability;
    explain_options.select_by_gap = options.select_by_gap;
    // One input has the machine to itself; several share it input by input.
    explain_options.threads = options.files.size() == 1 ? static_cast<int>(options.jobs) : 1;
    auto explanation =
        std::make_shared<const Explanation>(explain(std::move(data), screener, explain_options));
    stop_if_interrupted();
    if (summary) outcome.summary = text_summary(*explanation);
    if (json && json_made_ahead(*explanation)) outcome.json = json_line(*explanation).append("\n");
    if (page == "-") {
      outcome.page = html_page(*explanation);
    } else if (!page.empty()) {
      write_output_file(page, html_page(*explanation));
    }
    if (!kept.empty()) write_kept(*explanation, text, kept, outcome);
    outcome.explanation = std::move(explanation);
  } catch (const Interrupted&) {
    outcome.skipped = true;
  } catch (const InputError& error) {
    keep_notices();
    outcome.error = describe(error);
  } catch (const OutputError& error) {
    outcome.error = "varscreen-explain: " + error.path() + ": " + error.what();
  } catch (const std::bad_alloc&) {
    outcome.error = "varscreen-explain: " + file + ": out of memory";
  } catch (const std::exception& error) {
    outcome.error = "varscreen-explain: " + file + ": " + error.what();
  }
  return outcome;
}

void report(const std::string& message) {
  (void)std::fprintf(stderr, "%s\n", message.c_str());
}

void report(const OutputError& error) {
  report("varscreen-explain: " + error.path() + ": " + error.what());
}

// Sets up the outputs before anything is read: refuses an output that would
// overwrite an input or another output, makes the folders of the pages and
// of the kept tables and opens the JSON file. Returns the exit status on a refusal.
std::optional<int> prepare_outputs(const Options& options, const OutputPlan& pages, const OutputPlan& kept,
                                   std::unique_ptr<OutputFile>& json_file) {
  std::vector<std::string> outputs = pages.paths;
  outputs.insert(outputs.end(), kept.paths.begin(), kept.paths.end());
  if (!options.json.empty()) outputs.push_back(options.json);
  if (const auto clash = output_clash(options.files, outputs)) {
    report("varscreen-explain: " + *clash + "; nothing was written");
    return 2;
  }
  try {
    for (const auto& [plan, what] : {std::pair{&pages, "the pages"}, std::pair{&kept, "the kept tables"}}) {
      if (plan->folder.empty()) continue;
      std::error_code error;
      fs::create_directories(plan->folder, error);
      if (error)
        throw OutputError(plan->folder,
                          std::string("cannot make the folder for ") + what + ": " + error.message());
    }
    if (!options.json.empty() && options.json != "-") json_file = std::make_unique<OutputFile>(options.json);
  } catch (const OutputError& error) {
    report(error);
    return 1;
  }
  return std::nullopt;
}

}  // namespace

int run_batch(const Options& options) {
  const std::size_t count = options.files.size();
  const OutputPlan pages = plan_outputs(options.html, options.files, page_names);
  const OutputPlan kept = plan_outputs(options.kept, options.files, kept_names);
  std::unique_ptr<OutputFile> json_file;
  if (const auto refused = prepare_outputs(options, pages, kept, json_file)) return *refused;

  const bool summary = options.html.empty() && options.json.empty() && options.kept.empty();
  const unsigned jobs = static_cast<unsigned>(std::min<std::size_t>(options.jobs, count));
  std::vector<Screener> screeners(std::max(1U, jobs));

  ProgressBar progress(stderr, count, count > 1 && ::isatty(STDERR_FILENO) == 1);
  bool failed = false;
  bool warned = false;
  std::size_t screened = 0;
  try {
    run_in_order<InputOutcome>(
        count, jobs, std::size_t{4} * jobs,
        [&](std::size_t item, unsigned worker) {
          return screen_input(options, options.files[item], planned(pages, item), planned(kept, item),
                              summary, !options.json.empty(), screeners[worker]);
        },
        [&](std::size_t item, const InputOutcome& outcome) {
          // After a signal nothing more is written: every line already
          // written is whole, and the JSON file is discarded below.
          if (outcome.skipped || interruption() != 0) return;
          if (!outcome.notices.empty()) {
            progress.clear();
            (void)std::fputs(outcome.notices.c_str(), stderr);
          }
          if (!outcome.error.empty()) {
            progress.clear();
            report(outcome.error);
            failed = true;
            progress.advance();
            return;
          }
          ++screened;
          const Explanation& explanation = *outcome.explanation;
          for (const std::string& warning : explanation.warnings) {
            progress.clear();
            report("varscreen-explain: " + printable(explanation.file, 200) +
                   ": warning: " + printable(warning, 2000));
            warned = true;
          }
          if (!options.json.empty()) {
            const auto write = [&](std::string_view piece) {
              if (json_file) {
                json_file->write(piece);
              } else {
                (void)std::fwrite(piece.data(), 1, piece.size(), stdout);
              }
            };
            if (outcome.json.empty()) {
              write_json(explanation, write);
              write("\n");
            } else {
              write(outcome.json);
            }
          }
          if (!outcome.page.empty()) (void)std::fputs(outcome.page.c_str(), stdout);
          if (!outcome.kept.empty()) (void)std::fwrite(outcome.kept.data(), 1, outcome.kept.size(), stdout);
          if (!outcome.kept_refusal.empty()) {
            progress.clear();
            report(outcome.kept_refusal);
            failed = true;
          }
          if (!outcome.summary.empty()) {
            progress.clear();
            if (item > 0) (void)std::fputs("\n", stdout);
            (void)std::fputs(outcome.summary.c_str(), stdout);
          }
          progress.advance();
        });
    progress.clear();
    if (json_file && interruption() == 0) {
      if (screened > 0 || !json_file->replaces_a_file()) {
        json_file->commit();
      } else {
        report("varscreen-explain: " + json_file->path() + ": not written, as no input was screened");
      }
    }
  } catch (const OutputError& error) {
    progress.clear();
    report(error);
    failed = true;
  }
  json_file.reset();  // an uncommitted JSON file leaves the old one as it was

  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    report("varscreen-explain: standard output: " + system_error_text(errno));
    failed = true;
  }
  if (const int signal_number = interruption(); signal_number != 0) {
    report("varscreen-explain: interrupted; outputs not complete were not written");
    return 128 + signal_number;
  }
  return failed || (warned && options.strict) ? 1 : 0;
}

}  // namespace varscreen::explain
