// No fused multiply-add here either: the package's shared library is
// checked for none (see inst/tinytest).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <Rcpp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "varscreen/standardise.hpp"
#include "varscreen/varscreen.hpp"

namespace {

// Hands R's matrices to the screening library and turns what comes back into R lists. A call wraps
// the matrix as a view without copying it, fills the library's options, and runs the screening on
// a worker thread while R's thread waits and polls for interrupts. R objects are built only after
// that worker has been joined, because R's API belongs to R's thread. Codes become strings, and
// row and column indices shift from 0-based to 1-based on the way out. Two smaller entry points
// standardise columns and report the library's limits.
const char* code_name(varscreen::RefusalCode code) {
  using varscreen::RefusalCode;
  // The switch has no default label, so a compiler's switch warning can point out an enumerator
  // added without a name here. A value outside the enumerators falls through to the return below.
  switch (code) {
    case RefusalCode::empty_input:
      return "empty_input";
    case RefusalCode::ragged_input:
      return "ragged_input";
    case RefusalCode::too_few_objects:
      return "too_few_objects";
    case RefusalCode::clusters_out_of_range:
      return "clusters_out_of_range";
    case RefusalCode::non_finite_value:
      return "non_finite_value";
    case RefusalCode::too_large:
      return "too_large";
    case RefusalCode::invalid_argument:
      return "invalid_argument";
    case RefusalCode::cancelled:
      return "cancelled";
    case RefusalCode::out_of_memory:
      return "out_of_memory";
    case RefusalCode::internal_error:
      return "internal_error";
  }
  return "internal_error";
}

// The same scheme for warnings. result_list sends these strings as warning_codes, so renaming one
// changes what the R side receives. A value that matches no enumerator gives "unknown" and does
// not fail the call.
const char* code_name(varscreen::WarningCode code) {
  using varscreen::WarningCode;
  switch (code) {
    case WarningCode::subsample_drawn:
      return "subsample_drawn";
    case WarningCode::clusters_not_below_objects:
      return "clusters_not_below_objects";
    case WarningCode::incomplete_rows_dropped:
      return "incomplete_rows_dropped";
    case WarningCode::constant_variables:
      return "constant_variables";
    case WarningCode::constant_variables_dropped:
      return "constant_variables_dropped";
    case WarningCode::fewer_clusters_formed:
      return "fewer_clusters_formed";
    case WarningCode::nan_agreements:
      return "nan_agreements";
    case WarningCode::all_totals_nan:
      return "all_totals_nan";
    case WarningCode::small_largest_gap:
      return "small_largest_gap";
    case WarningCode::copies_grouped:
      return "copies_grouped";
    case WarningCode::identical_partitions:
      return "identical_partitions";
    case WarningCode::small_values:
      return "small_values";
    case WarningCode::margin_decided_objects:
      return "margin_decided_objects";
    case WarningCode::large_values:
      return "large_values";
    case WarningCode::nothing_beyond_chance:
      return "nothing_beyond_chance";
    case WarningCode::chance_level_approximate:
      return "chance_level_approximate";
    case WarningCode::chance_level_not_computed:
      return "chance_level_not_computed";
  }
  return "unknown";
}

// Runs the screening on a thread of its own while this thread, R's, polls
// for an interrupt: R's API may be called from R's thread only, and an
// interrupt must not unwind past the running library. On an interrupt the
// library is told to stop, its thread is joined, and the interrupt goes on
// to R.
class GuardedScreening {
 public:
  GuardedScreening(const varscreen::MatrixView& data, std::int32_t clusters, varscreen::ScreenOptions options)
      : data_(data), clusters_(clusters), options_(options) {
    // The library watches this object's own flag through a pointer, so the object must stay at one
    // address for as long as the worker runs. That is why copying is deleted below.
    options_.cancel = &cancel_;
  }
  GuardedScreening(const GuardedScreening&) = delete;
  GuardedScreening& operator=(const GuardedScreening&) = delete;
  // Covers every way out of scope: a std::thread destroyed while still joinable ends the process.
  // After a normal run the worker is already joined, and stop() only sets the flag.
  ~GuardedScreening() { stop(); }

  // To be called once per object, since the outcome is moved out at the end. The worker fills
  // outcome_ under the mutex, and this thread sleeps on the condition variable in slices of 20 ms,
  // checking for an interrupt after each slice that ends without a result.
  varscreen::Outcome<varscreen::ScreenResult> run() {
    try {
      worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      // No thread to be had: screen here, without interrupts.
      return varscreen::screen(data_, clusters_, options_);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The loop tests the outcome and not the wake-up itself, so a result stored before the first
    // wait is seen at once and a spurious wake-up merely waits again.
    while (!outcome_) {
      // A timeout and the result can coincide: the lock is held again when wait_for returns, so
      // the second test skips the interrupt check if the worker finished in the meantime.
      if (done_.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout && !outcome_) {
        // The mutex must be free here. The worker needs it to store its outcome, and stop() below
        // joins the worker; joining with the lock held would deadlock a worker that had just
        // finished.
        lock.unlock();
        try {
          // Rcpp reports a pending interrupt as a C++ exception and not as a long jump, so the
          // handler below and the destructors on the way out do run.
          Rcpp::checkUserInterrupt();
        } catch (...) {
          // The worker reads R's matrix and this object's members, so it has to be finished before
          // the exception leaves and either of them can go away.
          stop();
          throw;
        }
        lock.lock();
      }
    }
    // From here outcome_ is set and the worker writes nothing more. The join still has to come
    // before the move, so that the thread is gone when the caller starts to use the result.
    lock.unlock();
    worker_.join();
    return std::move(*outcome_);
  }

 private:
  void work() {
    // The screening runs without the mutex, which is taken only to publish the outcome. Holding it
    // throughout would keep the waiting thread from waking to poll for interrupts.
    auto outcome = varscreen::screen(data_, clusters_, options_);
    const std::lock_guard<std::mutex> lock(mutex_);
    outcome_.emplace(std::move(outcome));
    done_.notify_one();
  }

  void stop() {
    // The flag goes up before the join; otherwise the join would wait for the whole screening to
    // run its course.
    cancel_.store(true);
    // Not joinable when the thread never started or was joined before, so calling stop() again, as
    // the destructor does after an interrupt, is harmless.
    if (worker_.joinable()) worker_.join();
  }

  varscreen::MatrixView data_;
  std::int32_t clusters_;
  varscreen::ScreenOptions options_;
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  std::optional<varscreen::Outcome<varscreen::ScreenResult>> outcome_;
  std::thread worker_;
};

// The result is a list with the single element "refusal", which is how the R side tells it from a
// list of results. For example, a row of 0 is given as 1, and a row of -1 as NA.
Rcpp::List refusal_list(const varscreen::Refusal& why) {
  // Rows and columns from 1, as R counts; NA when the refusal names none.
  const auto from_one = [](std::int64_t at) { return at < 0 ? NA_REAL : static_cast<double>(at) + 1.0; };
  return Rcpp::List::create(Rcpp::Named("refusal") = Rcpp::List::create(
                                Rcpp::Named("code") = code_name(why.code),
                                Rcpp::Named("message") = why.message, Rcpp::Named("row") = from_one(why.row),
                                Rcpp::Named("column") = from_one(why.column)));
}

// Input columns counted from 0, as R counts them: from 1.
Rcpp::IntegerVector from_one(const std::vector<std::int64_t>& columns) {
  Rcpp::IntegerVector out(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) out[k] = static_cast<int>(columns[k] + 1);
  return out;
}

// The ranks are converted to doubles one by one, while the fractions and medians are copied as
// ranges. Each vector takes its own length, so an empty one arrives in R as a zero-length numeric,
// not as NULL.
Rcpp::List stability_list(const varscreen::Stability& stability) {
  Rcpp::NumericVector rank_low(stability.rank_low.size());
  Rcpp::NumericVector rank_high(stability.rank_high.size());
  for (std::size_t k = 0; k < stability.rank_low.size(); ++k)
    rank_low[k] = static_cast<double>(stability.rank_low[k]);
  for (std::size_t k = 0; k < stability.rank_high.size(); ++k)
    rank_high[k] = static_cast<double>(stability.rank_high[k]);
  return Rcpp::List::create(Rcpp::Named("resamples") = stability.resamples,
                            Rcpp::Named("objects") = static_cast<double>(stability.objects),
                            Rcpp::Named("selected_fraction") = Rcpp::NumericVector(
                                stability.selected_fraction.begin(), stability.selected_fraction.end()),
                            Rcpp::Named("median_rank") = Rcpp::NumericVector(stability.median_rank.begin(),
                                                                             stability.median_rank.end()),
                            Rcpp::Named("rank_low") = rank_low, Rcpp::Named("rank_high") = rank_high);
}

// The chance level of each screened position (empty vectors when it was
// not computed) and the selection beyond chance.
Rcpp::List chance_list(const varscreen::ScreenResult& result, const Rcpp::IntegerVector& selected) {
  // An empty vector becomes a zero-length numeric, so each name in the list is present whether or
  // not the chance level was computed.
  const auto doubles = [](const std::vector<double>& values) {
    return Rcpp::NumericVector(values.begin(), values.end());
  };
  return Rcpp::List::create(
      Rcpp::Named("z") = doubles(result.z), Rcpp::Named("mean") = doubles(result.chance_mean),
      Rcpp::Named("sd") = doubles(result.chance_sd), Rcpp::Named("p_values") = doubles(result.p_values),
      Rcpp::Named("p_adjusted") = doubles(result.p_adjusted), Rcpp::Named("selected") = selected,
      Rcpp::Named("level") = result.level,
      Rcpp::Named("permutations") = static_cast<double>(result.permutations));
}

// Copies the whole result into R's own memory, so nothing returned refers to the library's
// vectors. Values that index rows or columns gain 1; counts, cluster labels and totals pass
// unchanged.
Rcpp::List result_list(const varscreen::ScreenResult& result) {
  const std::size_t n = result.objects();
  const std::size_t p = result.variable_count();

  Rcpp::IntegerVector working_rows(n);
  for (std::size_t i = 0; i < n; ++i) working_rows[i] = static_cast<int>(result.working_rows[i] + 1);
  Rcpp::IntegerVector variables(p);
  for (std::size_t k = 0; k < p; ++k) variables[k] = static_cast<int>(result.variables[k] + 1);

  Rcpp::IntegerMatrix labels(static_cast<int>(n), static_cast<int>(p));
  // A flat copy, so the labels must lie variable by variable: with n = 3, the fourth entry becomes
  // row 1 of column 2.
  std::copy(result.labels.begin(), result.labels.end(), labels.begin());

  // R's matrices are column-major; the library's agreement is row-major.
  Rcpp::NumericMatrix agreement(static_cast<int>(p), static_cast<int>(p));
  for (std::size_t q = 0; q < p; ++q) {
    // Entry (q, r) goes to r * p + q: with p = 3, q = 1 and r = 2 it lands at 7, which R reads as
    // row 2, column 3. The diagonal, a variable against itself, is set to NA.
    for (std::size_t r = 0; r < p; ++r) agreement[r * p + q] = q == r ? NA_REAL : result.agreement_of(q, r);
  }

  Rcpp::NumericVector totals(result.totals.begin(), result.totals.end());
  Rcpp::IntegerVector ranked(p);
  Rcpp::NumericVector ranked_totals(p);
  for (std::size_t k = 0; k < p; ++k) {
    // Position k of ranked and ranked_totals describes the same variable, while totals above keeps
    // the library's own order.
    ranked[k] = static_cast<int>(result.ranking[k].variable + 1);
    ranked_totals[k] = result.ranking[k].total;
  }
  Rcpp::IntegerVector kept(result.kept.size());
  for (std::size_t k = 0; k < result.kept.size(); ++k) kept[k] = static_cast<int>(result.kept[k] + 1);

  // Each warning's code, default text and facts (columns and rows from 1),
  // which the R side words with the data's own names.
  const std::size_t count = result.warnings.size();
  // These vectors run in parallel: entry w of each belongs to warning w. Facts of varying length
  // go into lists, single values into plain vectors.
  Rcpp::CharacterVector warning_codes(count);
  Rcpp::CharacterVector warning_messages(count);
  Rcpp::List warning_variables(count);
  Rcpp::List warning_formed(count);
  Rcpp::List warning_rows(count);
  Rcpp::NumericVector warning_objects(count);
  Rcpp::NumericVector warning_drawn(count);
  Rcpp::IntegerVector warning_asked(count);
  Rcpp::List warning_partners(count);
  Rcpp::NumericVector warning_level(count);
  Rcpp::NumericVector warning_all_pairs(count);
  for (std::size_t w = 0; w < count; ++w) {
    const varscreen::Warning& warning = result.warnings[w];
    warning_codes[w] = code_name(warning.code);
    warning_messages[w] = warning.message;
    Rcpp::IntegerVector columns(warning.variables.size());
    for (std::size_t k = 0; k < warning.variables.size(); ++k)
      columns[k] = static_cast<int>(warning.variables[k] + 1);
    warning_variables[w] = columns;
    // Copied without the shift, unlike the columns and rows around it.
    warning_formed[w] = Rcpp::IntegerVector(warning.formed.begin(), warning.formed.end());
    Rcpp::IntegerVector rows(warning.rows.size());
    for (std::size_t i = 0; i < warning.rows.size(); ++i) rows[i] = static_cast<int>(warning.rows[i] + 1);
    warning_rows[w] = rows;
    warning_objects[w] = static_cast<double>(warning.objects);
    warning_drawn[w] = static_cast<double>(warning.drawn);
    warning_asked[w] = warning.asked;
    warning_partners[w] = from_one(warning.partners);
    warning_level[w] = warning.level;
    warning_all_pairs[w] = static_cast<double>(warning.all_pairs);
  }

  Rcpp::IntegerVector copy_variables(result.copies.size());
  Rcpp::IntegerVector copy_of(result.copies.size());
  for (std::size_t c = 0; c < result.copies.size(); ++c) {
    copy_variables[c] = static_cast<int>(result.copies[c].variable + 1);
    copy_of[c] = static_cast<int>(result.copies[c].copy_of + 1);
  }
  // Made here already counted from 1, and passed on to chance_list, which adds no shift of its
  // own.
  Rcpp::IntegerVector selected(result.selected.size());
  for (std::size_t k = 0; k < result.selected.size(); ++k)
    selected[k] = static_cast<int>(result.selected[k] + 1);

  return Rcpp::List::create(
      Rcpp::Named("clusters") = result.clusters, Rcpp::Named("working_rows") = working_rows,
      Rcpp::Named("variables") = variables, Rcpp::Named("labels") = labels,
      Rcpp::Named("agreement") = agreement, Rcpp::Named("totals") = totals, Rcpp::Named("ranking") = ranked,
      Rcpp::Named("ranked_totals") = ranked_totals, Rcpp::Named("kept") = kept,
      Rcpp::Named("largest_drop") = result.largest_drop,
      Rcpp::Named("chance") = chance_list(result, selected),
      Rcpp::Named("stability") = stability_list(result.stability),
      Rcpp::Named("copies") =
          Rcpp::List::create(Rcpp::Named("variable") = copy_variables, Rcpp::Named("copy_of") = copy_of),
      Rcpp::Named("warning_codes") = warning_codes, Rcpp::Named("warning_messages") = warning_messages,
      Rcpp::Named("warning_facts") = Rcpp::List::create(
          Rcpp::Named("variables") = warning_variables, Rcpp::Named("formed") = warning_formed,
          Rcpp::Named("rows") = warning_rows, Rcpp::Named("objects") = warning_objects,
          Rcpp::Named("drawn") = warning_drawn, Rcpp::Named("asked") = warning_asked,
          Rcpp::Named("partners") = warning_partners, Rcpp::Named("level") = warning_level,
          Rcpp::Named("all_pairs") = warning_all_pairs));
}

}  // namespace

// The screening of a double matrix, read in place (column-major), with
// `clusters` clusters. Gives either the results or list(refusal = ...);
// the R side turns a refusal into a condition.
// [[Rcpp::export(.screen_columns)]]
Rcpp::List screen_columns(Rcpp::NumericMatrix x, int clusters, bool all_rows, bool drop_constant,
                          bool drop_incomplete, int threads, Rcpp::List choices) {
  const auto rows = static_cast<std::size_t>(x.nrow());
  const auto columns = static_cast<std::size_t>(x.ncol());
  // The span points into R's memory. The parameter x keeps that memory alive until this function
  // returns, and the worker is joined before then.
  const std::span<const double> values(x.begin(), rows * columns);
  // The last argument is the step from one column to the next, equal to the row count because R
  // stores columns without gaps.
  const auto data = varscreen::MatrixView::column_major(values, rows, columns, rows);

  varscreen::ScreenOptions options;
  options.working_objects = all_rows ? varscreen::WorkingObjects::all : varscreen::WorkingObjects::method;
  options.drop_constant_variables = drop_constant;
  options.drop_incomplete_rows = drop_incomplete;
  options.threads = threads;
  // The choices are looked up by name, and a missing name makes Rcpp throw before any thread is
  // started.
  options.chance_level = Rcpp::as<bool>(choices["chance_level"]);
  options.level = Rcpp::as<double>(choices["level"]);
  // R has no 64-bit integer type, so the seed arrives as a double: whole numbers are exact up to
  // 2^53, and a fraction is cut off.
  options.seed = static_cast<std::uint64_t>(Rcpp::as<double>(choices["seed"]));
  options.stability_resamples = Rcpp::as<int>(choices["stability"]);
  options.group_copies = Rcpp::as<bool>(choices["group_copies"]);
  options.copy_tolerance = Rcpp::as<double>(choices["copy_tolerance"]);
  options.scale = Rcpp::as<bool>(choices["scale"]);

  GuardedScreening screening(data, clusters, options);
  const auto outcome = screening.run();
  if (!outcome) return refusal_list(outcome.refusal());
  return result_list(*outcome);
}

// Each column of a double matrix standardised as the screening does under
// `scale` (varscreen/standardise.hpp), so that the fit's centers are on
// the values that were clustered.
// [[Rcpp::export(.standardise_columns)]]
Rcpp::NumericMatrix standardise_columns(Rcpp::NumericMatrix x) {
  // An Rcpp matrix shares its memory with the R object, so standardising x itself would change the
  // caller's data. The clone keeps the dimensions and other attributes.
  Rcpp::NumericMatrix out = Rcpp::clone(x);
  const auto rows = static_cast<std::size_t>(out.nrow());
  for (int j = 0; j < out.ncol(); ++j) {
    // The offset is computed in ptrdiff_t because rows times j can exceed an int in a large
    // matrix. With 4 rows, column j = 2 covers elements 8 to 11.
    varscreen::standardise(std::span<double>(out.begin() + static_cast<std::ptrdiff_t>(rows) * j, rows));
  }
  return out;
}

// The library's limits, for the checks made before a call.
// [[Rcpp::export(.screen_limits)]]
Rcpp::List screen_limits() {
  const varscreen::Limits limit = varscreen::limits();
  // The three size limits go out as doubles, which can hold counts beyond the range of R's 32-bit
  // integers.
  return Rcpp::List::create(
      Rcpp::Named("max_rows") = static_cast<double>(limit.max_rows),
      Rcpp::Named("max_working_objects") = static_cast<double>(limit.max_working_objects),
      Rcpp::Named("max_variables") = static_cast<double>(limit.max_variables),
      Rcpp::Named("max_clusters") = limit.max_clusters);
}
