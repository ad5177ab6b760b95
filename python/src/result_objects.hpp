#pragma once
// The library's results as Python objects: each std::vector becomes a
// numpy array that owns it (moved, not copied), each result a dict.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <varscreen/outcome.hpp>
#include <varscreen/results.hpp>

namespace varscreen::python {

pybind11::dict screen_result_dict(ScreenResult&& result);
pybind11::dict partitions_dict(Partitions&& partitions);
pybind11::dict clustering_plan_dict(ClusteringPlan&& plan);
pybind11::dict variable_clustering_dict(VariableClustering&& clustering);
pybind11::dict ranking_dict(RankingResult&& ranking);
pybind11::array agreement_block_array(AgreementBlock&& block);
pybind11::dict chance_result_dict(ChanceResult&& chance);
pybind11::dict half_screening_dict(HalfScreening&& half);
pybind11::dict stability_dict(Stability&& stability);

// The refusal as a dict (code, message, row, column), for calls that give
// one result per data set.
pybind11::dict refusal_dict(const Refusal& refusal);
// Raises ScreeningRefused (a ValueError) with the refusal's message, code
// and place; MemoryError when memory ran out.
[[noreturn]] void raise_refusal(const Refusal& refusal);

}  // namespace varscreen::python
