#pragma once
// What the library's calls give: plain values of std::vectors indexed from
// 0, which map one to one onto data frames and arrays.
//
// Variables are counted in screened positions k = 0..p-1; variables[k] is
// the input column of position k (the same numbers unless constant
// variables were dropped). Working objects are counted i = 0..n-1;
// working_rows[i] is the input row of working object i.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varscreen {

enum class WarningCode {
  subsample_drawn,             // the method drew 100 of more than 500 objects
  clusters_not_below_objects,  // as many clusters asked as working objects, or more
  incomplete_rows_dropped,     // rows with a NaN or an infinity were left out
  constant_variables,          // variables constant on the working objects (named)
  constant_variables_dropped,  // ... and left out, as the options asked (named)
  fewer_clusters_formed,       // a variable's partition has fewer clusters than asked (named)
  nan_agreements,              // some agreements are 0/0 (NaN)
  all_totals_nan,              // every total is NaN: the ranking is the input order
  small_largest_gap,           // the largest drop is below 1.0e-4: the cut means little
  copies_grouped,              // variables left out as copies of others (named, with their partners)
  identical_partitions,        // screened variables, not copies, that group the objects identically
  small_values,                // values span so little that the relocation's margin decides (named)
  margin_decided_objects,      // objects the relocation's margin, not the data, placed (named)
  large_values,                // squared distances overflow (values of about 1e154 and beyond)
  nothing_beyond_chance,       // no variable above the largest gap is selected beyond chance
  chance_level_approximate,    // the permutation budget coarsened some p-values (named)
  chance_level_not_computed,   // too many variables for the chance level: nothing is selected
};

// A warning: its code, the facts it is about, and a default sentence.
//
// `message` is plain English for a caller who shows it as it is: it names
// no option of any interface and counts rows and columns from 1. A caller
// with names for the columns, its own option names or its own counting
// words the warning from the fields instead. Each code fills these fields
// (the others stay empty or 0):
//
//   subsample_drawn             objects: the complete rows the draw took from;
//                               drawn: how many it took (100)
//   clusters_not_below_objects  asked: clusters asked; objects: working objects
//   incomplete_rows_dropped     rows: the input rows left out (from 0, in
//                               order); objects: the rows of the input
//   constant_variables,         variables: the input columns (from 0, in
//   constant_variables_dropped  order) constant on the working objects
//   fewer_clusters_formed       variables: the input columns (from 0, in
//                               order) whose partition has fewer clusters
//                               than asked, constant ones aside (they have
//                               their own warning); formed[i]: the clusters
//                               that variables[i] formed; asked: clusters
//                               asked
//   nan_agreements              pairs: the agreements that are 0/0;
//                               all_pairs: the pairs of variables, p(p-1)/2
//   all_totals_nan              (no fields)
//   small_largest_gap           largest_drop: the largest drop between
//                               consecutive totals (below 1.0e-4)
//   copies_grouped              variables: the input columns left out as
//                               copies (from 0, in order); partners[i]: the
//                               screened input column variables[i] copies
//   identical_partitions        variables[i] and partners[i]: input columns
//                               of two screened variables whose partitions
//                               are the same (agreement exactly 1) though
//                               their values are not copies (only when
//                               copies are grouped, and from a whole
//                               screening: the separate steps leave it out)
//   small_values                variables: the input columns whose working
//                               values span so little (range^2 below 1e-4,
//                               1e4 times the relocation's margin of 1.0e-8)
//                               that the margin, not the data, decides
//   margin_decided_objects      variables: the input columns (not already
//                               named as small_values) on which an object is
//                               nearer another cluster's mean than its own
//                               by at most the margin of 1.0e-8, so it
//                               stayed; rows: those objects' input rows
//                               (from 0, in order, each once)
//   large_values                variables: the input columns whose squared
//                               range times the working objects overflows
//                               (values of about 1e154 and beyond): squared
//                               distances and merge costs become infinite,
//                               and the comparisons no longer see the data.
//                               (Values that merely reach the relocation's
//                               start values, 9.9e8 on squared distances,
//                               are placed as on any scale.)
//   nothing_beyond_chance       level: the level of the selection;
//                               variables: the input columns above the
//                               largest gap (none of them selected)
//   chance_level_approximate    variables: the input columns whose p-value
//                               the permutation budget coarsened: it is the
//                               share of the shuffles the budget allows
//                               (fewer than asked), so at least 1 /
//                               (drawn + 1), or Cantelli's bound where those
//                               shuffles could give nothing smaller;
//                               drawn: the shuffles the budget allows a
//                               variable
//   chance_level_not_computed   all_pairs: the variables screened
struct Warning {
  WarningCode code = WarningCode::subsample_drawn;
  std::string message;
  std::vector<std::int64_t> variables;
  std::vector<std::int32_t> formed;
  std::vector<std::int64_t> rows;
  std::int64_t objects = 0;
  std::int64_t drawn = 0;
  std::int32_t asked = 0;
  std::int64_t pairs = 0;
  std::int64_t all_pairs = 0;
  double largest_drop = 0.0;
  std::vector<std::int64_t> partners;
  double level = 0.0;
};

// A variable left out of the screening as a copy of a screened one (input
// columns, from 0).
struct Copy {
  std::int64_t variable = 0;
  std::int64_t copy_of = 0;
};

// The clusterings of every variable: the first of the separate calls.
struct Partitions {
  std::int32_t clusters = 0;
  std::vector<std::int64_t> working_rows;  // n entries
  std::vector<std::int64_t> variables;     // p entries
  // Cluster numbers 1..clusters, variable by variable: the label of
  // working object i on variable k is labels[k * n + i] (column-major, an
  // n x p matrix).
  std::vector<std::int32_t> labels;
  std::vector<Warning> warnings;
  // The variables left out as copies, in input order (group_copies only).
  std::vector<Copy> copies;

  std::size_t objects() const noexcept { return working_rows.size(); }
  std::size_t variable_count() const noexcept { return variables.size(); }
  std::int32_t label(std::size_t i, std::size_t k) const noexcept { return labels[k * objects() + i]; }
};

// The first step in pieces, for long data whose variables are clustered
// apart (Screener::plan_clustering(), Screener::cluster_variable() and
// partitions_of() in screener.hpp). The plan: the working objects and the
// variables to cluster, before any clustering.
struct ClusteringPlan {
  std::int32_t clusters = 0;
  std::vector<std::int64_t> working_rows;  // n entries, as Partitions::working_rows
  // The input columns to cluster, in order: every column but the copies.
  std::vector<std::int64_t> variables;
  std::vector<Copy> copies;       // as Partitions::copies
  std::vector<Warning> warnings;  // those of the working objects and the copies' search
};

// The clustering of one variable on the working objects.
struct VariableClustering {
  std::vector<std::int32_t> labels;  // of working objects 0..n-1, 1..clusters
  bool constant = false;             // its working values are all equal
  std::int32_t formed = 0;           // the clusters its partition has
  // What its values' scale decided (see the warnings small_values,
  // large_values and margin_decided_objects): undecided holds the working
  // objects (0..n-1, in order) that the relocation's margin placed.
  bool small_values = false;
  bool large_values = false;
  std::vector<std::int64_t> undecided;
};

// Positions [begin, end) of the variables.
struct VariableRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const noexcept { return end - begin; }
};

// Rows q in `rows` by columns r in `columns` of the agreement matrix,
// row-major: the agreement of q and r is values[(q - rows.begin) *
// columns.size() + (r - columns.begin)]. NaN where q == r.
struct AgreementBlock {
  VariableRange rows;
  VariableRange columns;
  std::vector<double> values;

  double at(std::size_t q, std::size_t r) const noexcept {
    return values[(q - rows.begin) * columns.size() + (r - columns.begin)];
  }
};

struct RankedVariable {
  std::int64_t variable = 0;  // screened position
  double total = 0.0;
};

// Totals, ranking and cut: the last of the separate calls.
struct RankingResult {
  // totals[k]: the sum of variable k's agreements with every other
  // variable, added in increasing position (the TOPRI of the method).
  std::vector<double> totals;
  // Best first, by the method's exchange ordering: ties and NaN totals
  // stay where that ordering leaves them, exactly as the batch program.
  std::vector<RankedVariable> ranking;
  // The variables above the largest drop between consecutive totals in
  // rank order (the first drop within 1.0e-4 of the largest), in rank
  // order; empty when fewer than 2 variables or no drop qualifies.
  std::vector<std::int64_t> kept;
  double largest_drop = 0.0;  // 0.0 when no drop is positive
  std::vector<Warning> warnings;
};

// How the ranking holds over random halves of the working objects.
// Empty vectors and resamples 0 when it was not measured.
struct Stability {
  std::int32_t resamples = 0;
  std::int64_t objects = 0;  // working objects in each half
  // Per screened position: the fraction of halves in which the variable
  // was selected beyond chance, its median rank (1 = first) and the 5th
  // and 95th percentiles of its rank (a 90 % interval).
  std::vector<double> selected_fraction;
  std::vector<double> median_rank;
  std::vector<std::int64_t> rank_low;
  std::vector<std::int64_t> rank_high;
};

// The chance level of a screening made in steps (chance_level() in
// screener.hpp): the fields of ScreenResult of the same names, and the
// warnings it adds to them.
struct ChanceResult {
  std::vector<double> z;
  std::vector<double> chance_mean;
  std::vector<double> chance_sd;
  std::vector<double> p_values;
  std::vector<double> p_adjusted;
  std::vector<std::int64_t> selected;
  double level = 0.0;
  std::int64_t permutations = 0;
  std::vector<Warning> warnings;
};

// One random half of the working objects, screened for the stability
// (Screener::screen_half() in screener.hpp).
struct HalfScreening {
  std::size_t index = 0;     // which half: the seed's stream it was drawn from
  std::int64_t objects = 0;  // working objects in the half
  // ranks[k]: the rank of screened position k in the half (1 = first).
  std::vector<std::int64_t> ranks;
  // The screened positions the half selects beyond chance, in its rank
  // order: above its largest gap, with an adjusted p-value from the normal
  // approximation below the level.
  std::vector<std::int64_t> selected;
};

// A whole screening: the three above in one value.
struct ScreenResult {
  std::int32_t clusters = 0;
  std::vector<std::int64_t> working_rows;
  std::vector<std::int64_t> variables;
  std::vector<std::int32_t> labels;  // as Partitions::labels
  // p x p, row-major and symmetric: agreement[q * p + r] is the adjusted
  // Rand index of the partitions of variables q and r; NaN on the diagonal
  // and for 0/0.
  std::vector<double> agreement;
  std::vector<double> totals;
  std::vector<RankedVariable> ranking;
  std::vector<std::int64_t> kept;
  double largest_drop = 0.0;
  std::vector<Warning> warnings;  // those of every step, in step order
  std::vector<Copy> copies;       // as Partitions::copies

  // The chance level (empty when ScreenOptions::chance_level is off), per
  // screened position: z = (total - chance_mean) / chance_sd with the
  // exact mean and standard deviation of the total when the variable's
  // labels are permuted over the objects; the one-sided permutation
  // p-value; and the p-value adjusted for the p tests (Benjamini and
  // Yekutieli). NaN for a NaN total.
  std::vector<double> z;
  std::vector<double> chance_mean;
  std::vector<double> chance_sd;
  std::vector<double> p_values;
  std::vector<double> p_adjusted;
  // The selection beyond chance, in rank order: the variables of `kept`
  // whose adjusted p-value is below `level`.
  std::vector<std::int64_t> selected;
  double level = 0.0;
  // The most permutations drawn for any one variable (0: none drawn).
  std::int64_t permutations = 0;
  Stability stability;

  std::size_t objects() const noexcept { return working_rows.size(); }
  std::size_t variable_count() const noexcept { return variables.size(); }
  std::int32_t label(std::size_t i, std::size_t k) const noexcept { return labels[k * objects() + i]; }
  double agreement_of(std::size_t q, std::size_t r) const noexcept {
    return agreement[q * variable_count() + r];
  }
};

}  // namespace varscreen
