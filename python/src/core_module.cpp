// varscreen._core: the public library's calls for the Python package. The
// data are checked here and by the library; every call works with the GIL
// released and stops on Ctrl-C (released_call.hpp).

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <varscreen/varscreen.hpp>
#include <vector>

#include "array_view.hpp"
#include "released_call.hpp"
#include "result_objects.hpp"

namespace py = pybind11;

namespace varscreen::python {

namespace {

// The options beyond the objects, constants, rows and threads: how copies,
// scale, the chance level and the stability are handled.
struct MoreOptions {
  // These defaults serve the calls that fill only some fields, such as cluster_variables, and
  // repeat the keyword defaults given to Python below, so the two change together. more_of fills
  // the struct by position, so the order of the fields matters as well.
  bool group_copies = false;
  double copy_tolerance = 1.0e-4;
  bool scale = false;
  bool chance_level = true;
  double level = 0.05;
  std::int64_t permutations = 0;
  std::uint64_t seed = 0;
  std::int32_t stability_resamples = -1;
};

// Gathers the Python arguments into ScreenOptions but does not set the cancel flag: released_call
// supplies that flag, so calls that pass it to the library set it inside the function they hand
// over.
ScreenOptions options_of(bool all_objects, bool drop_constant_variables, bool drop_incomplete_rows,
                         int threads, const MoreOptions& more = {}) {
  // Zero passes through to the library unchanged; screen_many resolves it itself, because there it
  // sets the number of workers.
  if (threads < 0) throw py::value_error("threads must be 0 (one per core) or more");
  ScreenOptions options;
  options.working_objects = all_objects ? WorkingObjects::all : WorkingObjects::method;
  options.drop_constant_variables = drop_constant_variables;
  options.drop_incomplete_rows = drop_incomplete_rows;
  options.threads = threads;
  options.group_copies = more.group_copies;
  options.copy_tolerance = more.copy_tolerance;
  options.scale = more.scale;
  options.chance_level = more.chance_level;
  options.level = more.level;
  options.permutations = more.permutations;
  options.seed = more.seed;
  options.stability_resamples = more.stability_resamples;
  return options;
}

// The cells a screening clusters: the method's rule caps its objects.
double work_of(const MatrixView& view, bool all_objects) {
  // The cap of 500 is an upper bound under the method's rule, since longer data are cut to a draw
  // of 100.
  const double objects = all_objects ? static_cast<double>(view.rows())
                                     : static_cast<double>(std::min<std::size_t>(view.rows(), 500));
  const double p = static_cast<double>(view.columns());
  // The first term grows with the variables to cluster, the second with their pairs at a twentieth
  // of the weight: 100 objects and 20 variables give 2000 + 100 * 400 / 20 = 4000. Doubles are
  // used because such products can pass the range of an integer type.
  return objects * p + objects * p * p / 20.0;
}

// hardware_concurrency() may return 0 when the count is unknown; the maximum with 1 keeps at least
// one worker.
int hardware_threads() {
  return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

py::dict screen(const py::array& data, std::int32_t clusters, bool all_objects, bool drop_constant_variables,
                bool drop_incomplete_rows, int threads, const MoreOptions& more) {
  // The view borrows the memory of `data`, whose reference the caller holds until this function
  // returns, so the library can read it while the GIL is released. Python objects are touched only
  // before and after released_call.
  const MatrixView view = matrix_view_of(data);
  ScreenOptions options =
      options_of(all_objects, drop_constant_variables, drop_incomplete_rows, threads, more);
  auto outcome = released_call(work_of(view, all_objects), [&](const std::atomic<bool>* cancel) {
    options.cancel = cancel;
    return varscreen::screen(view, clusters, options);
  });
  // raise_refusal has to leave by an exception, because the next line dereferences the outcome as
  // a result.
  if (!outcome) raise_refusal(outcome.refusal());
  return screen_result_dict(std::move(*outcome));
}

// Many data sets on `threads` threads, each with a Screener of its own and
// one thread per screening; one result (or refusal) per data set, in order.
py::list screen_many(const std::vector<py::array>& data_sets, std::int32_t clusters, bool all_objects,
                     bool drop_constant_variables, bool drop_incomplete_rows, int threads,
                     const MoreOptions& more) {
  // Each screening gets one thread, since the parallelism here is across data sets; `threads` sets
  // the number of workers instead.
  ScreenOptions options = options_of(all_objects, drop_constant_variables, drop_incomplete_rows, 1, more);
  // All views are made before any work starts, while the GIL is still held, so an unsuitable array
  // raises before a single data set is screened. Entry i of the views, the results and the output
  // belongs to data set i.
  std::vector<MatrixView> views;
  views.reserve(data_sets.size());
  double work = 0.0;
  for (const py::array& data : data_sets) {
    views.push_back(matrix_view_of(data));
    work += work_of(views.back(), all_objects);
  }
  // There are no more workers than data sets: 3 sets and 8 threads give 3. An empty list gives 0,
  // yet drain() still runs once below and finds nothing to do.
  const std::size_t workers = std::min<std::size_t>(
      views.size(), static_cast<std::size_t>(threads == 0 ? hardware_threads() : threads));
  using Result = std::optional<Outcome<ScreenResult>>;
  // The slots exist before the workers start and each index is claimed by one worker, so the
  // writes need no lock. A slot that stays empty marks a data set whose screening never began.
  std::vector<Result> results(views.size());
  released_call(work, [&](const std::atomic<bool>* cancel) {
    options.cancel = cancel;
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
      Screener screener;
      // next++ hands out each index once, and a worker claims another as soon as it is done, so a
      // slow data set does not hold up the rest. The flag is tested after the claim: a worker that
      // finds it set abandons its index and leaves that slot empty.
      for (std::size_t i = next++; i < views.size() && !cancel->load(); i = next++) {
        results[i].emplace(screener.screen(views[i], clusters, options));
      }
    };
    // Declared after `next` and `drain`, the helpers are destroyed before them, and a jthread
    // joins on destruction. The results are therefore complete, and no thread still uses these
    // locals, when the function returns.
    std::vector<std::jthread> helpers;
    for (std::size_t w = 1; w < workers; ++w) helpers.emplace_back(drain);
    // The current thread is a worker too, which is why the helper loop starts at 1. The 0 returned
    // below carries nothing; the results leave through the captured vector.
    drain();
    return 0;
  });
  py::list out;
  for (Result& result : results) {
    // Refusals become entries of the list here instead of exceptions, so that one refused data set
    // does not cost the others their results. The -1 values mean that no row or column is
    // concerned.
    if (!result) {
      out.append(refusal_dict(Refusal{RefusalCode::cancelled, "cancelled", -1, -1}));
    } else if (*result) {
      out.append(screen_result_dict(std::move(**result)));
    } else {
      out.append(refusal_dict(result->refusal()));
    }
  }
  return out;
}

py::dict cluster(const py::array& data, std::int32_t clusters, bool all_objects, bool drop_constant_variables,
                 bool drop_incomplete_rows, int threads, const MoreOptions& more) {
  const MatrixView view = matrix_view_of(data);
  ScreenOptions options =
      options_of(all_objects, drop_constant_variables, drop_incomplete_rows, threads, more);
  auto outcome = released_call(work_of(view, all_objects), [&](const std::atomic<bool>* cancel) {
    options.cancel = cancel;
    // This Screener lives for one call, so its working tables go with it; screen_many reuses one
    // per worker instead.
    Screener screener;
    return screener.cluster(view, clusters, options);
  });
  if (!outcome) raise_refusal(outcome.refusal());
  return partitions_dict(std::move(*outcome));
}

using Int64Array = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// c_style with forcecast makes pybind11 deliver a contiguous int64 array, converting others, so
// the pointer pair spans exactly the values. The vector is a copy, independent of the Python
// object, and `name` tells the caller which argument was wrong.
std::vector<std::int64_t> vector_of(const Int64Array& values, const char* name) {
  if (values.ndim() != 1) throw py::value_error(std::string(name) + " must be a 1-D array");
  return {values.data(), values.data() + values.shape(0)};
}

py::dict plan_clustering(const py::array& data, std::int32_t clusters, bool all_objects,
                         bool drop_constant_variables, bool drop_incomplete_rows, int threads,
                         const MoreOptions& more) {
  const MatrixView view = matrix_view_of(data);
  const ScreenOptions options =
      options_of(all_objects, drop_constant_variables, drop_incomplete_rows, threads, more);
  // Grouping copies compares variables with earlier ones, so the estimate gains a factor of the
  // column count: 1000 x 50 data count 50,000 without it and 2,500,000 with it.
  const double work = static_cast<double>(view.rows()) * static_cast<double>(view.columns()) *
                      (more.group_copies ? static_cast<double>(view.columns()) : 1.0);
  auto outcome = released_call(work, [&](const std::atomic<bool>* cancel) {
    ScreenOptions cancellable = options;  // the flag lives only as long as the call
    cancellable.cancel = cancel;
    Screener screener;
    return screener.plan_clustering(view, clusters, cancellable);
  });
  if (!outcome) raise_refusal(outcome.refusal());
  return clustering_plan_dict(std::move(*outcome));
}

// The clusterings of the columns of `values` (working objects x variables,
// each column one variable's values on the working objects).
py::list cluster_variables(const py::array_t<double, py::array::f_style | py::array::forcecast>& values,
                           std::int32_t clusters, bool scale) {
  if (values.ndim() != 2) throw py::value_error("values must be a 2-D array (working objects x variables)");
  const auto n = static_cast<std::size_t>(values.shape(0));
  const auto g = static_cast<std::size_t>(values.shape(1));
  MoreOptions more;
  more.scale = scale;
  // Of these options cluster_variable applies only scale; the other arguments are fillers.
  ScreenOptions options = options_of(true, false, false, 1, more);
  // The outcomes are collected as C++ values because building Python dicts needs the GIL, which is
  // released during the work.
  std::vector<Outcome<VariableClustering>> outcomes;
  released_call(static_cast<double>(n) * static_cast<double>(g), [&](const std::atomic<bool>* cancel) {
    Screener screener;
    // The f_style parameter makes the columns contiguous whatever order the caller passed, so
    // column j starts at j * n: with n = 100, column 2 covers values 200 to 299. The flag is
    // tested between columns, and a column already begun is finished.
    for (std::size_t j = 0; j < g && !cancel->load(); ++j)
      outcomes.push_back(screener.cluster_variable({values.data() + j * n, n}, clusters, options));
    return 0;
  });
  py::list out;
  // Refusals are looked for before the count is checked, so a refused column is reported as such
  // even if the loop was also stopped early. The first one raises, and the other columns'
  // clusterings are dropped with it.
  for (Outcome<VariableClustering>& outcome : outcomes) {
    if (!outcome) raise_refusal(outcome.refusal());
    out.append(variable_clustering_dict(std::move(*outcome)));
  }
  // Fewer outcomes than columns means that the flag ended the loop; the call then raises instead
  // of returning a partial list.
  if (outcomes.size() < g) raise_refusal(Refusal{RefusalCode::cancelled, "cancelled", -1, -1});
  return out;
}

// The partitions from a plan's working rows, variables and copies and its
// variables' clusterings; the warnings are the clusterings' only (the
// plan's own are the caller's).
py::dict partitions_of(std::int32_t clusters, const Int64Array& working_rows, const Int64Array& variables,
                       const Int64Array& copy_variables, const Int64Array& copy_of,
                       const py::list& clusterings, bool drop_constant_variables) {
  // The plan is rebuilt from plain arrays. `clusterings` must follow the order of `variables`,
  // because the dicts read below carry no variable number that could match them up.
  ClusteringPlan plan;
  plan.clusters = clusters;
  plan.working_rows = vector_of(working_rows, "working_rows");
  plan.variables = vector_of(variables, "variables");
  const std::vector<std::int64_t> copies = vector_of(copy_variables, "copy_variables");
  const std::vector<std::int64_t> partners = vector_of(copy_of, "copy_of");
  // Checked first because the loop indexes both vectors with one counter. copy_variables [5, 7]
  // with copy_of [2, 2] gives the pairs {5, 2} and {7, 2}.
  if (copies.size() != partners.size()) throw py::value_error("one copy_of per copy_variables");
  for (std::size_t c = 0; c < copies.size(); ++c) plan.copies.push_back({copies[c], partners[c]});
  std::vector<VariableClustering> clustered;
  clustered.reserve(clusterings.size());
  for (const py::handle& item : clusterings) {
    const auto one = py::cast<py::dict>(item);
    VariableClustering clustering;
    // The cast yields a contiguous int32 array, converting if need be, so that the labels can be
    // copied as one pointer range. A missing key raises KeyError from the lookup.
    const auto labels =
        one["labels"].cast<py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>>();
    if (labels.ndim() != 1) throw py::value_error("labels must be a 1-D array");
    clustering.labels.assign(labels.data(), labels.data() + labels.shape(0));
    clustering.constant = one["constant"].cast<bool>();
    clustering.formed = one["formed"].cast<std::int32_t>();
    clustering.small_values = one["small_values"].cast<bool>();
    clustering.large_values = one["large_values"].cast<bool>();
    clustering.undecided = vector_of(one["undecided"].cast<Int64Array>(), "undecided");
    clustered.push_back(std::move(clustering));
  }
  ScreenOptions options;
  options.drop_constant_variables = drop_constant_variables;
  // This call goes without released_call: the GIL stays held and no cancel flag is set.
  auto outcome = varscreen::partitions_of(plan, clustered, options);
  if (!outcome) raise_refusal(outcome.refusal());
  return partitions_dict(std::move(*outcome));
}

py::array agreement_block(const py::array_t<std::int32_t, py::array::f_style | py::array::forcecast>& labels,
                          std::int32_t clusters, std::size_t row_begin, std::size_t row_end,
                          std::size_t column_begin, std::size_t column_end, int threads) {
  if (labels.ndim() != 2) throw py::value_error("labels must be a 2-D array (working objects x variables)");
  // Python passes only the labels, so rows and variables are numbered by position, 0..n-1 and
  // 0..p-1, to give the Partitions matching sizes. The row and column ranges therefore count
  // columns of `labels`, not columns of the input data.
  Partitions partitions;
  partitions.clusters = clusters;
  const auto n = static_cast<std::size_t>(labels.shape(0));
  const auto p = static_cast<std::size_t>(labels.shape(1));
  partitions.working_rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) partitions.working_rows[i] = static_cast<std::int64_t>(i);
  partitions.variables.resize(p);
  for (std::size_t k = 0; k < p; ++k) partitions.variables[k] = static_cast<std::int64_t>(k);
  // The library keeps labels column-major and f_style delivers them so: the label of object i for
  // variable k lies at k * n + i. A row-major copy would mix the variables without any error.
  partitions.labels.assign(labels.data(), labels.data() + n * p);
  ScreenOptions options = options_of(false, false, false, threads);
  // The minimum keeps the unsigned subtraction from wrapping: a range 5..3 counts 3 - 3 = 0
  // variables, not a number near 2^64. For 1000 objects and a 10 x 10 block the estimate is 1000 *
  // 10 * 10 / 20 = 5000. The ranges themselves reach the library unchanged.
  const double work = static_cast<double>(n) * static_cast<double>(row_end - std::min(row_end, row_begin)) *
                      static_cast<double>(column_end - std::min(column_end, column_begin)) / 20.0;
  auto outcome = released_call(work, [&](const std::atomic<bool>* cancel) {
    options.cancel = cancel;
    Screener screener;
    return screener.agreement_block(partitions, VariableRange{row_begin, row_end},
                                    VariableRange{column_begin, column_end}, options);
  });
  if (!outcome) raise_refusal(outcome.refusal());
  return agreement_block_array(std::move(*outcome));
}

py::dict rank_by_agreement(const py::array_t<double, py::array::c_style | py::array::forcecast>& agreement) {
  if (agreement.ndim() != 2 || agreement.shape(0) != agreement.shape(1)) {
    throw py::value_error("the agreement matrix must be square");
  }
  const auto p = static_cast<std::size_t>(agreement.shape(0));
  const std::span<const double> values(agreement.data(), p * p);
  // The GIL is released only within this lambda and is held again once it returns, as
  // raise_refusal and ranking_dict need. `agreement` keeps the memory behind the span alive
  // meanwhile. The library call takes no options, so there is no flag to cancel it with.
  auto outcome = [&] {
    py::gil_scoped_release released;
    return varscreen::rank_by_agreement(values, p);
  }();
  if (!outcome) raise_refusal(outcome.refusal());
  return ranking_dict(std::move(*outcome));
}

// The chance level of a screening made in steps: its labels (working
// objects x variables), the input columns of its variables, its totals and
// its largest-gap cut.
py::dict chance_level(const py::array_t<std::int32_t, py::array::f_style | py::array::forcecast>& labels,
                      const Int64Array& variables, const DoubleArray& totals, const Int64Array& kept,
                      double level, std::int64_t permutations, std::uint64_t seed, int threads) {
  if (labels.ndim() != 2) throw py::value_error("labels must be a 2-D array (working objects x variables)");
  if (totals.ndim() != 1) throw py::value_error("totals must be a 1-D array");
  const auto n = static_cast<std::size_t>(labels.shape(0));
  const auto p = static_cast<std::size_t>(labels.shape(1));
  Partitions partitions;
  // The rows are numbered by position because only their count comes with the labels.
  partitions.working_rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) partitions.working_rows[i] = static_cast<std::int64_t>(i);
  // Unlike agreement_block, this call takes the variables' real input columns. Column k of
  // `labels` belongs to variables[k], hence the size check that follows.
  partitions.variables = vector_of(variables, "variables");
  if (partitions.variables.size() != p) throw py::value_error("one input column per variable of the labels");
  partitions.labels.assign(labels.data(), labels.data() + n * p);
  RankingResult ranking;
  ranking.totals.assign(totals.data(), totals.data() + totals.shape(0));
  ranking.kept = vector_of(kept, "kept");
  MoreOptions more;
  more.level = level;
  more.permutations = permutations;
  more.seed = seed;
  const ScreenOptions options = options_of(false, false, false, threads, more);
  // Only the pair term of work_of is counted, as the clustering is already done: 500 objects and
  // 20 variables give 500 * 400 / 20 = 10,000.
  const double work = static_cast<double>(n) * static_cast<double>(p) * static_cast<double>(p) / 20.0;
  auto outcome = released_call(work, [&](const std::atomic<bool>* cancel) {
    ScreenOptions cancellable = options;  // the flag lives only as long as the call
    cancellable.cancel = cancel;
    return varscreen::chance_level(partitions, ranking, cancellable);
  });
  if (!outcome) raise_refusal(outcome.refusal());
  return chance_result_dict(std::move(*outcome));
}

// Tells the caller how many halves to request: the valid `index` values of screen_half run from 0
// to this count less one. A result of 0 means there are none to screen.
std::int32_t stability_halves(std::size_t objects, std::size_t variables, std::int32_t stability_resamples) {
  ScreenOptions options;
  options.stability_resamples = stability_resamples;
  return varscreen::stability_halves(objects, variables, options);
}

// Half `index` of a screening whose working rows and variables (rows and
// columns of `data`) are given.
py::dict screen_half(const py::array& data, std::int32_t clusters, const Int64Array& working_rows,
                     const Int64Array& variables, std::size_t index, bool scale, double level,
                     std::uint64_t seed) {
  const MatrixView view = matrix_view_of(data);
  const std::vector<std::int64_t> rows = vector_of(working_rows, "working_rows");
  const std::vector<std::int64_t> columns = vector_of(variables, "variables");
  // The halves of one screening need the same seed, scale and level as the screening itself: the
  // seed determines which objects half `index` draws, so mixed seeds would combine halves of
  // different draws.
  MoreOptions more;
  more.scale = scale;
  more.level = level;
  more.seed = seed;
  const ScreenOptions options = options_of(true, false, false, 1, more);
  const double half = static_cast<double>(rows.size()) / 2.0;
  const auto p = static_cast<double>(columns.size());
  // This is the formula of work_of with half the working objects: 100 rows and 20 variables give
  // 50 * 20 + 50 * 400 / 20 = 2000.
  auto outcome = released_call(half * p + half * p * p / 20.0, [&](const std::atomic<bool>* cancel) {
    ScreenOptions cancellable = options;  // the flag lives only as long as the call
    cancellable.cancel = cancel;
    Screener screener;
    return screener.screen_half(view, clusters, rows, columns, index, cancellable);
  });
  if (!outcome) raise_refusal(outcome.refusal());
  return half_screening_dict(std::move(*outcome));
}

// The stability from the halves' dicts (those of screen_half).
py::dict combine_halves(const py::list& halves, std::size_t variables) {
  // Each dict is copied into a HalfScreening, so the library sees no Python objects. The halves
  // may come in any order, because each carries its own index, but an index may appear only once.
  std::vector<HalfScreening> screened;
  screened.reserve(halves.size());
  for (const py::handle& item : halves) {
    const auto half = py::cast<py::dict>(item);
    HalfScreening one;
    one.index = half["index"].cast<std::size_t>();
    one.objects = half["objects"].cast<std::int64_t>();
    one.ranks = vector_of(half["ranks"].cast<Int64Array>(), "ranks");
    one.selected = vector_of(half["selected"].cast<Int64Array>(), "selected");
    screened.push_back(std::move(one));
  }
  // `variables` is the number of screened variables, not of input columns. The call runs with the
  // GIL held and without a cancel flag.
  auto outcome = varscreen::combine_halves(screened, variables);
  if (!outcome) raise_refusal(outcome.refusal());
  return stability_dict(std::move(*outcome));
}

}  // namespace

}  // namespace varscreen::python

PYBIND11_MODULE(_core, module) {
  namespace vp = varscreen::python;
  module.doc() = "The varscreen library's calls; use the functions of the package varscreen.";

  // A ValueError that also says which refusal it is and, for a NaN or an
  // infinity, where (row and column from 0, else -1).
  py::handle refused(PyErr_NewExceptionWithDoc("varscreen._core.ScreeningRefused",
                                               "The library refused the data or the arguments.",
                                               PyExc_ValueError, nullptr));
  module.attr("ScreeningRefused") = refused;

  // The limits are read from the library at each call and returned as a plain dict, so Python
  // needs no bound class for them.
  module.def("limits", [] {
    const varscreen::Limits limits = varscreen::limits();
    py::dict out;
    out["max_rows"] = limits.max_rows;
    out["max_working_objects"] = limits.max_working_objects;
    out["max_variables"] = limits.max_variables;
    out["max_clusters"] = limits.max_clusters;
    return out;
  });
  // Every screening call takes the same keywords; the caller's own
  // defaults (the package's) are passed explicitly.
  const auto more_of = [](bool group_copies, double copy_tolerance, bool scale, bool chance_level,
                          double level, std::int64_t permutations, std::uint64_t seed,
                          std::int32_t stability_resamples) {
    // The values are matched to the fields by position. Swapping two neighbours of one type, such
    // as scale and chance_level, would still compile and silently exchange their meaning.
    return vp::MoreOptions{group_copies, copy_tolerance, scale, chance_level,
                           level,        permutations,   seed,  stability_resamples};
  };
  // A function rather than a constant, because the default of `threads` differs: 1 for the calls
  // on one data set, 0 for screen_many. kw_only() makes all names after it keywords in Python.
  const auto arguments = [](int threads) {
    // pybind11 pairs names with the C++ parameters by position, so this order must be that of the
    // wrappers' parameters from all_objects to stability_resamples. A new option needs its place
    // here, in each wrapper, in more_of and in MoreOptions.
    return std::make_tuple(
        py::kw_only(), py::arg("all_objects") = false, py::arg("drop_constant_variables") = false,
        py::arg("drop_incomplete_rows") = false, py::arg("threads") = threads,
        py::arg("group_copies") = false, py::arg("copy_tolerance") = 1.0e-4, py::arg("scale") = false,
        py::arg("chance_level") = true, py::arg("level") = 0.05, py::arg("permutations") = 0,
        py::arg("seed") = 0, py::arg("stability_resamples") = -1);
  };
  // std::apply unpacks the tuple into `args`, which is passed on as lvalues and so can serve all
  // three definitions.
  std::apply(
      [&](auto... args) {
        // The wrapper folds the flat keyword list into one MoreOptions. It captures more_of by
        // value because it is called long after this initialisation function and its locals are
        // gone.
        module.def(
            "screen",
            [more_of](const py::array& data, std::int32_t clusters, bool all_objects,
                      bool drop_constant_variables, bool drop_incomplete_rows, int threads, bool group_copies,
                      double copy_tolerance, bool scale, bool chance_level, double level,
                      std::int64_t permutations, std::uint64_t seed, std::int32_t stability_resamples) {
              return vp::screen(data, clusters, all_objects, drop_constant_variables, drop_incomplete_rows,
                                threads,
                                more_of(group_copies, copy_tolerance, scale, chance_level, level,
                                        permutations, seed, stability_resamples));
            },
            py::arg("data"), py::arg("clusters"), args...);
        module.def(
            "plan_clustering",
            [more_of](const py::array& data, std::int32_t clusters, bool all_objects,
                      bool drop_constant_variables, bool drop_incomplete_rows, int threads, bool group_copies,
                      double copy_tolerance, bool scale, bool chance_level, double level,
                      std::int64_t permutations, std::uint64_t seed, std::int32_t stability_resamples) {
              return vp::plan_clustering(data, clusters, all_objects, drop_constant_variables,
                                         drop_incomplete_rows, threads,
                                         more_of(group_copies, copy_tolerance, scale, chance_level, level,
                                                 permutations, seed, stability_resamples));
            },
            py::arg("data"), py::arg("clusters"), args...);
        module.def(
            "cluster",
            [more_of](const py::array& data, std::int32_t clusters, bool all_objects,
                      bool drop_constant_variables, bool drop_incomplete_rows, int threads, bool group_copies,
                      double copy_tolerance, bool scale, bool chance_level, double level,
                      std::int64_t permutations, std::uint64_t seed, std::int32_t stability_resamples) {
              return vp::cluster(data, clusters, all_objects, drop_constant_variables, drop_incomplete_rows,
                                 threads,
                                 more_of(group_copies, copy_tolerance, scale, chance_level, level,
                                         permutations, seed, stability_resamples));
            },
            py::arg("data"), py::arg("clusters"), args...);
      },
      arguments(1));
  // Here 0 threads becomes the default, one worker per core, since independent data sets spread
  // well. Converting the Python sequence to a vector of py::array holds a reference to each array
  // for the whole call, which the views rely on.
  std::apply(
      [&](auto... args) {
        module.def(
            "screen_many",
            [more_of](const std::vector<py::array>& data_sets, std::int32_t clusters, bool all_objects,
                      bool drop_constant_variables, bool drop_incomplete_rows, int threads, bool group_copies,
                      double copy_tolerance, bool scale, bool chance_level, double level,
                      std::int64_t permutations, std::uint64_t seed, std::int32_t stability_resamples) {
              return vp::screen_many(data_sets, clusters, all_objects, drop_constant_variables,
                                     drop_incomplete_rows, threads,
                                     more_of(group_copies, copy_tolerance, scale, chance_level, level,
                                             permutations, seed, stability_resamples));
            },
            py::arg("data_sets"), py::arg("clusters"), args...);
      },
      arguments(0));
  // Only scale is offered because no other option affects the clustering of a single variable.
  module.def("cluster_variables", &vp::cluster_variables, py::arg("values"), py::arg("clusters"),
             py::kw_only(), py::arg("scale") = false);
  module.def("partitions_of", &vp::partitions_of, py::arg("clusters"), py::arg("working_rows"),
             py::arg("variables"), py::arg("copy_variables"), py::arg("copy_of"), py::arg("clusterings"),
             py::kw_only(), py::arg("drop_constant_variables") = false);
  // The ranges are half-open, as the work estimate's end - begin shows: row_begin 0 with row_end
  // 10 asks for ten rows. Blocks 0..10 and 10..20 thus meet without overlap.
  module.def("agreement_block", &vp::agreement_block, py::arg("labels"), py::arg("clusters"),
             py::arg("row_begin"), py::arg("row_end"), py::arg("column_begin"), py::arg("column_end"),
             py::kw_only(), py::arg("threads") = 1);
  module.def("rank_by_agreement", &vp::rank_by_agreement, py::arg("agreement"));
  // These defaults repeat those of the `arguments` tuple, so that a screening made in steps with
  // no options given uses the same level, permutations and seed as screen().
  module.def("chance_level", &vp::chance_level, py::arg("labels"), py::arg("variables"), py::arg("totals"),
             py::arg("kept"), py::kw_only(), py::arg("level") = 0.05, py::arg("permutations") = 0,
             py::arg("seed") = 0, py::arg("threads") = 1);
  module.def("stability_halves", &vp::stability_halves, py::arg("objects"), py::arg("variables"),
             py::kw_only(), py::arg("stability_resamples") = -1);
  // `working_rows` and `variables` are those the screening reported, indexing the same `data`. The
  // returned dict has the form that combine_halves reads back.
  module.def("screen_half", &vp::screen_half, py::arg("data"), py::arg("clusters"), py::arg("working_rows"),
             py::arg("variables"), py::arg("index"), py::kw_only(), py::arg("scale") = false,
             py::arg("level") = 0.05, py::arg("seed") = 0);
  module.def("combine_halves", &vp::combine_halves, py::arg("halves"), py::arg("variables"));
}
