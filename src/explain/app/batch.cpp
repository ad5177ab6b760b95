#include "explain/app/batch.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "core/system_error.hpp"
#include "explain/app/elapsed_line.hpp"
#include "explain/app/kept_names.hpp"
#include "explain/app/ordered_pool.hpp"
#include "explain/app/output_clash.hpp"
#include "explain/app/output_file.hpp"
#include "explain/app/output_guard.hpp"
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
// path per input ("-" for standard output), or none; and whether they go
// into a folder, where they take the names `names_of` gives the inputs.
// Nothing is made yet.
struct OutputPlan {
  std::string folder;  // empty when the outputs need none
  std::vector<std::string> paths;
  std::vector<std::string> names;  // the derived file names, in a folder
};

// One rule for one input and for several: the target is a folder when it
// is one already, when its name ends with '/', or when several inputs
// share it; else it is the one output's file.
bool is_folder_target(const std::string& target, std::size_t inputs) {
  std::error_code ignored;
  return inputs > 1 || target.back() == '/' || fs::is_directory(target, ignored);
}

OutputPlan plan_outputs(const std::string& target, const std::vector<std::string>& files,
                        std::vector<std::string> (*names_of)(const std::vector<std::string>&)) {
  OutputPlan plan;
  if (target.empty()) return plan;
  if (target == "-" || !is_folder_target(target, files.size())) {
    plan.paths = {target};
    return plan;
  }
  plan.folder = target;
  plan.names = names_of(files);
  for (const std::string& name : plan.names) plan.paths.push_back((fs::path(target) / name).string());
  return plan;
}

std::string planned(const OutputPlan& plan, std::size_t item) {
  return plan.paths.empty() ? std::string() : plan.paths[item];
}

// The whole of a CLUSDAT input, at most `most` bytes: a file is read at
// once; standard input and a .gz file through the stream a table is read
// through, refused as soon as they pass the bound.
std::string clusdat_bytes(const std::string& file, std::size_t most) {
  if (file != "-" && !is_gzip_name(file)) return read_file_bytes(file, most);
  const auto input = open_input(file);
  std::string bytes;
  char chunk[65536];
  while (const std::size_t got = input->read(chunk, sizeof chunk)) {
    if (got > most - bytes.size()) refuse_past_byte_bound(file, most);
    bytes.append(chunk, got);
  }
  return bytes;
}

DataSet read_input(const Options& options, const std::string& file, std::vector<std::string>& notices) {
  if (options.is_table(file)) {
    const auto input = open_input(file);
    return read_table_data_set(*input, file, options.table, options.clusters, options.max_numbers, notices);
  }
  const std::string bytes = clusdat_bytes(file, clusdat_byte_bound(options.max_numbers));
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
    std::vector<std::string> reading_warnings = std::move(data.warnings);
    keep_notices();
    std::vector<std::string> reading_notices = std::move(notices);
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
    explain_options.permutation_budget = options.permutation_budget;
    explain_options.seed = options.seed;
    explain_options.stability = options.stability;
    explain_options.select_by_gap = options.select_by_gap;
    // One input has the machine to itself; several share it input by input.
    explain_options.threads = options.files.size() == 1 ? static_cast<int>(options.jobs) : 1;
    Explanation screened = explain(std::move(data), screener, explain_options);
    screened.notices = std::move(reading_notices);
    screened.warnings.insert(screened.warnings.begin(), reading_warnings.begin(), reading_warnings.end());
    if (!page.empty() && page != "-") screened.outputs.emplace_back("page", page);
    if (!kept.empty() && kept != "-") screened.outputs.emplace_back("kept", kept);
    auto explanation = std::make_shared<const Explanation>(std::move(screened));
    stop_if_interrupted();
    if (summary) outcome.summary = text_summary(*explanation);
    if (json && json_made_ahead(*explanation))
      outcome.json = json_line(*explanation, options.json_fields).append("\n");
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
  std::vector<PlannedOutput> planned_outputs;
  for (const auto& [plan, option] : {std::pair{&pages, "--html="}, std::pair{&kept, "--kept="}}) {
    const std::string& target = plan == &pages ? options.html : options.kept;
    for (const std::string& path : plan->paths)
      planned_outputs.push_back({path, option + target, !plan->folder.empty()});
  }
  if (!options.json.empty()) planned_outputs.push_back({options.json, "--json=" + options.json, false});
  if (const auto refusal = replacement_refusal(planned_outputs, options.overwrite)) {
    report("varscreen-explain: " + *refusal + "; nothing was written");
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

// The closing line: the files written (pages and kept tables of a folder
// counted), then, for inputs of the same file name, which outputs are
// whose. Empty when no file was written.
std::string outputs_written(const Options& options, const OutputPlan& pages, const OutputPlan& kept,
                            const std::vector<bool>& written, const std::vector<bool>& kept_written,
                            bool json_written) {
  std::vector<std::string> parts;
  if (json_written) parts.push_back(printable(options.json, 200));
  for (const OutputPlan* plan : {&pages, &kept}) {
    if (plan->paths.empty() || plan->paths.front() == "-") continue;
    const std::vector<bool>& done = plan == &pages ? written : kept_written;
    const auto count = static_cast<std::size_t>(std::count(done.begin(), done.end(), true));
    if (plan->folder.empty()) {
      if (done.front()) parts.push_back(printable(plan->paths.front(), 200));
    } else if (count > 0) {
      const char* what =
          plan == &pages ? (count == 1 ? " page" : " pages") : (count == 1 ? " table" : " tables");
      parts.push_back(std::to_string(count) + what + " in " + printable(plan->folder, 200));
    }
  }
  if (parts.empty()) return "";
  std::string text = "varscreen-explain: wrote ";
  for (std::size_t i = 0; i < parts.size(); ++i) text.append(i > 0 ? ", " : "").append(parts[i]);
  // Inputs that share a file name get outputs "-2", "-3", ...: say whose.
  std::map<std::string, std::size_t> shared;
  for (const std::string& file : options.files) ++shared[fs::path(file).filename().string()];
  std::string map;
  for (std::size_t item = 0; item < options.files.size(); ++item) {
    if (!written[item] || shared[fs::path(options.files[item]).filename().string()] < 2) continue;
    std::string outputs;
    for (const OutputPlan* plan : {&pages, &kept}) {
      if (plan->folder.empty() || (plan == &kept && !kept_written[item])) continue;
      outputs.append(outputs.empty() ? "" : " and ").append(printable(plan->paths[item], 200));
    }
    if (outputs.empty()) continue;
    map.append("\n  ").append(printable(options.files[item], 200)).append(" -> ").append(outputs);
  }
  if (!map.empty()) text.append("; inputs of the same name:").append(map);
  return text;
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

  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  ProgressBar progress(stderr, count, count > 1 && terminal);
  ElapsedLine elapsed(stderr, "screening " + printable(options.files.front(), 200), count == 1 && terminal);
  bool failed = false;
  bool warned = false;
  std::size_t screened = 0;
  std::vector<bool> written(count, false);       // the input screened, its page written
  std::vector<bool> kept_written(count, false);  // its kept table written
  bool json_written = false;
  try {
    run_in_order<InputOutcome>(
        count, jobs, std::size_t{4} * jobs,
        [&](std::size_t item, unsigned worker) {
          return screen_input(options, options.files[item], planned(pages, item), planned(kept, item),
                              summary, !options.json.empty(), screeners[worker]);
        },
        [&](std::size_t item, const InputOutcome& outcome) {
          elapsed.stop();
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
              write_json(explanation, write, options.json_fields);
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
          written[item] = true;
          kept_written[item] = outcome.kept_refusal.empty();
          if (!outcome.summary.empty()) {
            progress.clear();
            if (item > 0) (void)std::fputs("\n", stdout);
            (void)std::fputs(outcome.summary.c_str(), stdout);
          }
          progress.advance();
        });
    elapsed.stop();
    progress.clear();
    if (json_file && interruption() == 0) {
      if (screened > 0 || !json_file->replaces_a_file()) {
        json_written = json_file->replaces_a_file();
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
  if (const std::string closing = outputs_written(options, pages, kept, written, kept_written, json_written);
      !closing.empty())
    report(closing);
  return failed || (warned && options.strict) ? 1 : 0;
}

}  // namespace varscreen::explain
