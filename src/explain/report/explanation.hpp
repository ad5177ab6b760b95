#pragma once
// A screened data set with what the reports show: the screening's results,
// the values of the working objects, and the warnings about what the
// numbers mean.
//
// Variables are counted in positions k = 0..p-1 and shown by their input
// column number (from 1); working objects are i = 0..n-1; ranks r =
// 0..p-1, best first.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "explain/input/data_set.hpp"
#include "varscreen/varscreen.hpp"

namespace varscreen::explain {

// How a data set is screened.
struct ExplainOptions {
  // The method's rule (all of up to 500 objects, else the fixed draw of
  // 100), or every row.
  WorkingObjects working_objects = WorkingObjects::method;
  // Each variable standardised over the working objects (the library's
  // standardise(): mean 0, sample standard deviation 1) before it is
  // clustered.
  bool scale = false;
  // Tables only (a CLUSDAT input is screened by the method, every variable
  // as it is): group the copies, screening the first of each group, with
  // |r| >= 1 - copy_tolerance; leave out the constant variables.
  bool group_copies = true;
  double copy_tolerance = 1.0e-4;
  bool drop_constant = true;
  // The chance level and the selection beyond chance (ScreenOptions).
  bool chance_level = true;
  double level = 0.05;
  std::int64_t permutations = 0;      // 0: the library's automatic count
  double permutation_budget = 4.0e9;  // label visits, as the library's option
  std::uint64_t seed = 0;
  // Halves screened for stability: -1 the library's automatic count, 0 none.
  std::int32_t stability = -1;
  // The headline selection is the largest-gap cut alone.
  bool select_by_gap = false;
  // Threads of the screening (the bits are the same on any count).
  int threads = 1;
};

struct Explanation {
  std::string file;
  std::int64_t objects = 0;  // rows screened
  std::int32_t clusters = 0;
  std::vector<std::string> names;      // per input column
  std::vector<std::string> row_names;  // per input object, when the table names them; else none
  ScreenResult result;
  // result.selected is the largest-gap cut, as asked, not the selection
  // beyond chance.
  bool selected_by_gap = false;
  // working_values[k * n + i]: variable k of working object i, as screened
  // (standardised over the working objects under --scale).
  std::vector<double> working_values;
  // What the numbers mean and when they mean little: the library's
  // warnings, then the explainer's own, each a sentence.
  std::vector<std::string> warnings;
  // What the reading guessed or left out (a header, row names, rows with
  // missing values, columns of text), each a sentence: the same list goes
  // to standard error, the JSON and the page.
  std::vector<std::string> notices;
  // The files written for this input, as (what, path): ("page", ...),
  // ("kept", ...); none when they go to standard output.
  std::vector<std::pair<std::string, std::string>> outputs;

  std::size_t variables() const { return result.variable_count(); }
  std::size_t working() const { return result.objects(); }
  // Whether the method's fixed draw chose the working objects.
  bool subsampled() const { return static_cast<std::int64_t>(working()) < objects; }
  // The input column number (from 1) of variable k.
  std::int64_t number(std::size_t k) const { return result.variables[k] + 1; }
  // The variable's own name when it has one ("3" when it is only numbered).
  const std::string& name(std::size_t k) const {
    return names[static_cast<std::size_t>(result.variables[k])];
  }
  // The name of input column `column` (from 0), screened or left out.
  const std::string& column_name(std::int64_t column) const {
    return names[static_cast<std::size_t>(column)];
  }
  bool named(std::size_t k) const { return name(k) != std::to_string(number(k)); }
  double value(std::size_t i, std::size_t k) const { return working_values[k * working() + i]; }
  std::int32_t label(std::size_t i, std::size_t k) const { return result.label(i, k); }
  double agreement(std::size_t q, std::size_t r) const { return result.agreement_of(q, r); }
  std::size_t kept_count() const { return result.kept.size(); }
  // The chance level was measured: z and p-values for every variable.
  bool chance_measured() const { return result.p_values.size() == variables(); }
  // The headline selection: above the largest gap and beyond chance.
  std::size_t selected_count() const { return result.selected.size(); }
  bool is_selected(std::size_t k) const {
    for (const std::int64_t s : result.selected) {
      if (static_cast<std::size_t>(s) == k) return true;
    }
    return false;
  }
  bool stability_measured() const { return result.stability.resamples > 0; }
  // The variable at rank r and its total.
  std::size_t at_rank(std::size_t r) const { return static_cast<std::size_t>(result.ranking[r].variable); }
  double total_at_rank(std::size_t r) const { return result.ranking[r].total; }
};

// Screens `data` with the caller's screener (one thread at a time). Data
// without NaN or infinite values go through the screening library; a
// CLUSDAT file that holds such values is screened by varscreen's own
// rules, as varscreen screens it. Throws InputError with the library's
// refusal.
Explanation explain(DataSet data, Screener& screener, const ExplainOptions& options);

}  // namespace varscreen::explain
