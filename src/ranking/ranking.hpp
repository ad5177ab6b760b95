#pragma once
// Agreement totals (TOPRI) and the ordering of the variables.

#include <cstdint>

#include "core/workspace.hpp"

namespace varscreen {

struct Ranking {
  Table1<double, kMaxVariables> topri;        // total of the variable at rank q
  Table1<std::int32_t, kMaxVariables> order;  // number of the variable at rank q
};

// Sums each variable's agreements in `agreement` and orders the variables
// by decreasing total with the exchange sort. nvar at most 20.
void rank_variables(std::int32_t nvar, const AgreementMatrix& agreement, Ranking& ranking);

// The ordering step alone: on entry topri(q) is the total of variable q;
// sets order(q) = q and sorts both into decreasing total with the exchange
// sort. rank_variables is the totals followed by this.
void order_by_total(std::int32_t nvar, Ranking& ranking);

}  // namespace varscreen
