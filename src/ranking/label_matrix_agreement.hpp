#pragma once
// Every pair of a screening's partitions compared at once: each partition's
// own pair count is taken once instead of once per pair, and nothing is
// copied. Bit for bit the indices that randx gives pair by pair.

#include "core/workspace.hpp"

namespace varscreen {

// Sets agreement(q, r) and agreement(r, q) to the adjusted Rand index of
// labels(., q) against labels(., r) over rows 1..nsub, for 1 <= q < r <=
// nvar. Returns false, and writes nothing, unless every one of those
// labels is 1..20 and 0 <= nsub <= kMaxWorkingObjects, 0 <= nvar <=
// kMaxVariables: randx counts other labels by hashing.
bool compare_label_columns(const LabelMatrix& labels, int nsub, int nvar, AgreementMatrix& agreement);

}  // namespace varscreen
