/*
 * Converts the library's result structs into Python dicts and numpy arrays, and its refusals into
 * dicts or Python exceptions. The numeric vectors are moved to the heap and wrapped rather than
 * copied, so a result passed to a converter is spent afterwards; rankings, copies and warnings are
 * lists of structs and are copied out field by field. Small helpers write the groups of keys that
 * several dicts share, so those keys are spelled the same in each. Sizes and derived values have
 * to be taken before the vector behind them is moved. Everything here creates Python objects, so
 * the caller must hold the GIL.
 */
#include "result_objects.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace varscreen::python {

namespace {

// A numpy array over the vector's own storage, which a capsule frees.
template <class T>
py::array owned_array(std::vector<T>&& values, std::vector<py::ssize_t> shape, bool column_major = false) {
  // Moving the vector keeps its buffer and only changes the owner, so large matrices are not
  // copied. The vector must live on the heap because the array outlives this call.
  auto* held = new std::vector<T>(std::move(values));
  // The capsule stores a bare void pointer, so the deleter has to cast back to the same vector
  // type that was allocated above.
  const py::capsule owner(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  // Strides are byte steps per axis. Both start at one element, which is already right for one
  // dimension; for two, the slower axis is widened below. With 4-byte elements and shape {3, 2},
  // column-major gives {4, 12} and row-major gives {8, 4}.
  std::vector<py::ssize_t> strides(shape.size(), static_cast<py::ssize_t>(sizeof(T)));
  if (shape.size() == 2) {
    if (column_major) {
      strides[1] = shape[0] * static_cast<py::ssize_t>(sizeof(T));
    } else {
      strides[0] = shape[1] * static_cast<py::ssize_t>(sizeof(T));
    }
  }
  // Passing the capsule as the base makes numpy refer to this memory instead of copying it, and
  // keeps it alive as long as the array or a view of it exists.
  return py::array(py::dtype::of<T>(), std::move(shape), std::move(strides), held->data(), owner);
}

template <class T>
py::array owned_array(std::vector<T>&& values) {
  // Read before the call below, which takes the vector's storage. The braces there build a shape
  // with one entry, the length.
  const auto size = static_cast<py::ssize_t>(values.size());
  return owned_array(std::move(values), {size});
}

// These strings are what Python code sees, so changing one changes the interface. The switch has
// no default, which lets a compiler warn about an enumerator without a name; a value that matches
// no case falls through to "unknown".
const char* warning_name(WarningCode code) {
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

const char* refusal_name(RefusalCode code) {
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
  return "unknown";
}

// Each warning as a dict of its code, default text and fields, so that
// the Python layer can word it with the data's own labels.
py::list warning_list(const std::vector<Warning>& warnings) {
  // The keys are the same whatever the code is, so a reader can look up any of them without
  // testing for it first.
  py::list list;
  for (const Warning& w : warnings) {
    py::dict item;
    item["code"] = warning_name(w.code);
    item["message"] = w.message;
    item["variables"] = w.variables;
    item["formed"] = w.formed;
    item["rows"] = w.rows;
    item["objects"] = w.objects;
    item["drawn"] = w.drawn;
    item["asked"] = w.asked;
    item["pairs"] = w.pairs;
    item["all_pairs"] = w.all_pairs;
    item["largest_drop"] = w.largest_drop;
    item["partners"] = w.partners;
    item["level"] = w.level;
    list.append(std::move(item));
  }
  return list;
}

// The chance level's fields, which a whole screening and the chance
// level's own step call share by name.
template <class Result>
void put_chance_level(py::dict& out, Result& result) {
  // Works for any result type with these member names. The vectors are moved out, so this may run
  // only once per result and nothing may read them afterwards.
  out["z"] = owned_array(std::move(result.z));
  out["chance_mean"] = owned_array(std::move(result.chance_mean));
  out["chance_sd"] = owned_array(std::move(result.chance_sd));
  out["p_values"] = owned_array(std::move(result.p_values));
  out["p_adjusted"] = owned_array(std::move(result.p_adjusted));
  out["selected"] = owned_array(std::move(result.selected));
  out["level"] = result.level;
  out["permutations"] = result.permutations;
}

// The ranking as two arrays: screened positions best first, and totals.
void put_ranking(py::dict& out, const std::vector<RankedVariable>& ranking) {
  // The ranking interleaves position and total in one struct, so it cannot be wrapped as it stands
  // and is split into two arrays. Entry i of both belongs to the same variable.
  std::vector<std::int64_t> order;
  std::vector<double> totals;
  order.reserve(ranking.size());
  totals.reserve(ranking.size());
  for (const RankedVariable& v : ranking) {
    order.push_back(v.variable);
    totals.push_back(v.total);
  }
  out["ranking_variables"] = owned_array(std::move(order));
  out["ranking_totals"] = owned_array(std::move(totals));
}

// The largest agreement of each variable with another (NaN where it has
// none): the Python layer finds the strongest pairs from these in a few
// rows instead of a pass over every pair.
std::vector<double> row_maxima(const std::vector<double>& agreement, std::size_t p) {
  // NaN marks "nothing found yet" and remains for a row that holds no number.
  std::vector<double> maxima(p, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t q = 0; q < p; ++q) {
    double& best = maxima[q];
    for (std::size_t r = 0; r < p; ++r) {
      const double value = agreement[q * p + r];
      // A comparison with NaN is false, so the first number needs the explicit test to replace the
      // initial NaN. A row NaN, 0.2, 0.5 skips the first cell, takes 0.2, then 0.5. The cell r ==
      // q is read like the others and stays out of the maximum only when it is NaN.
      if (!std::isnan(value) && (std::isnan(best) || value > best)) best = value;
    }
  }
  return maxima;
}

// The copies left out, as two arrays of input columns: each copy and the
// screened variable it copies.
void put_copies(py::dict& out, const std::vector<Copy>& copies) {
  // Entry i of both arrays describes one copy; with no copies both arrays have length zero.
  std::vector<std::int64_t> variable;
  std::vector<std::int64_t> copy_of;
  for (const Copy& copy : copies) {
    variable.push_back(copy.variable);
    copy_of.push_back(copy.copy_of);
  }
  out["copy_variables"] = owned_array(std::move(variable));
  out["copy_of"] = owned_array(std::move(copy_of));
}

}  // namespace

py::dict stability_dict(Stability&& stability) {
  py::dict out;
  out["resamples"] = stability.resamples;
  out["objects"] = stability.objects;
  out["selected_fraction"] = owned_array(std::move(stability.selected_fraction));
  out["median_rank"] = owned_array(std::move(stability.median_rank));
  out["rank_low"] = owned_array(std::move(stability.rank_low));
  out["rank_high"] = owned_array(std::move(stability.rank_high));
  return out;
}

py::dict screen_result_dict(ScreenResult&& result) {
  // Both sizes are taken before any vector is moved out, so the shapes below cannot depend on
  // emptied storage.
  const auto n = static_cast<py::ssize_t>(result.objects());
  const auto p = static_cast<py::ssize_t>(result.variable_count());
  py::dict out;
  out["clusters"] = result.clusters;
  out["working_rows"] = owned_array(std::move(result.working_rows));
  out["variables"] = owned_array(std::move(result.variables));
  // Labels are stored variable by variable: the label of object i for variable v is at v * n + i.
  // With n = 3, object 1 of variable 1 is element 4.
  out["labels"] = owned_array(std::move(result.labels), {n, p}, true);
  // Must come before the next line, which moves the agreement matrix away; row_maxima would
  // otherwise index an empty vector.
  out["agreement_row_maxima"] = owned_array(row_maxima(result.agreement, static_cast<std::size_t>(p)));
  out["agreement"] = owned_array(std::move(result.agreement), {p, p});
  out["totals"] = owned_array(std::move(result.totals));
  put_ranking(out, result.ranking);
  out["kept"] = owned_array(std::move(result.kept));
  out["largest_drop"] = result.largest_drop;
  out["warnings"] = warning_list(result.warnings);
  put_copies(out, result.copies);
  put_chance_level(out, result);
  out["stability"] = stability_dict(std::move(result.stability));
  return out;
}

py::dict chance_result_dict(ChanceResult&& chance) {
  py::dict out;
  put_chance_level(out, chance);
  out["warnings"] = warning_list(chance.warnings);
  return out;
}

py::dict half_screening_dict(HalfScreening&& half) {
  py::dict out;
  out["index"] = half.index;
  out["objects"] = half.objects;
  out["ranks"] = owned_array(std::move(half.ranks));
  out["selected"] = owned_array(std::move(half.selected));
  return out;
}

py::dict clustering_plan_dict(ClusteringPlan&& plan) {
  py::dict out;
  out["clusters"] = plan.clusters;
  out["working_rows"] = owned_array(std::move(plan.working_rows));
  out["variables"] = owned_array(std::move(plan.variables));
  out["warnings"] = warning_list(plan.warnings);
  put_copies(out, plan.copies);
  return out;
}

py::dict variable_clustering_dict(VariableClustering&& clustering) {
  py::dict out;
  out["labels"] = owned_array(std::move(clustering.labels));
  out["constant"] = clustering.constant;
  out["formed"] = clustering.formed;
  out["small_values"] = clustering.small_values;
  out["large_values"] = clustering.large_values;
  out["undecided"] = owned_array(std::move(clustering.undecided));
  return out;
}

py::dict partitions_dict(Partitions&& partitions) {
  const auto n = static_cast<py::ssize_t>(partitions.objects());
  const auto p = static_cast<py::ssize_t>(partitions.variable_count());
  py::dict out;
  out["clusters"] = partitions.clusters;
  out["working_rows"] = owned_array(std::move(partitions.working_rows));
  out["variables"] = owned_array(std::move(partitions.variables));
  // Same column-major layout as the labels of a whole screening, one column per variable.
  out["labels"] = owned_array(std::move(partitions.labels), {n, p}, true);
  out["warnings"] = warning_list(partitions.warnings);
  put_copies(out, partitions.copies);
  return out;
}

py::dict ranking_dict(RankingResult&& ranking) {
  py::dict out;
  out["totals"] = owned_array(std::move(ranking.totals));
  put_ranking(out, ranking.ranking);
  out["kept"] = owned_array(std::move(ranking.kept));
  out["largest_drop"] = ranking.largest_drop;
  out["warnings"] = warning_list(ranking.warnings);
  return out;
}

// The shape comes from the lengths of the block's row and column lists, and the values are read
// row by row: with 2 rows and 3 columns, cell (1, 2) is element 5. The lists themselves are not
// returned.
py::array agreement_block_array(AgreementBlock&& block) {
  const auto rows = static_cast<py::ssize_t>(block.rows.size());
  const auto columns = static_cast<py::ssize_t>(block.columns.size());
  return owned_array(std::move(block.values), {rows, columns});
}

// Hands the refusal back as data, where raise_refusal throws it.
py::dict refusal_dict(const Refusal& refusal) {
  py::dict out;
  out["code"] = refusal_name(refusal.code);
  out["message"] = refusal.message;
  out["row"] = refusal.row;
  out["column"] = refusal.column;
  return out;
}

// Never returns normally: both paths set a Python error and throw error_already_set, which picks
// up that pending error and carries it to the binding layer.
void raise_refusal(const Refusal& refusal) {
  if (refusal.code == RefusalCode::out_of_memory) {
    // Running out of memory becomes Python's own MemoryError, without the refusal's message, row
    // or column.
    PyErr_NoMemory();
    throw py::error_already_set();
  }
  const py::object refused = py::module_::import("varscreen._core").attr("ScreeningRefused");
  // The exception is built as an instance first so that the code and position can be attached as
  // attributes.
  const py::object error = refused(refusal.message);
  error.attr("code") = refusal_name(refusal.code);
  error.attr("row") = refusal.row;
  error.attr("column") = refusal.column;
  // Since the value is already an instance of the class, Python raises this very object and the
  // attributes set above survive.
  PyErr_SetObject(refused.ptr(), error.ptr());
  throw py::error_already_set();
}

}  // namespace varscreen::python
