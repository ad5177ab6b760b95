#pragma once
// Agreement totals (TOPRI) and the ordering of the variables.

#include <cstdint>

#include "run/workspace.hpp"

namespace varscreen {

struct Ranking {
  Table1<double, kMaxVariables> topri;        // total of the variable at rank q
  Table1<std::int32_t, kMaxVariables> order;  // number of the variable at rank q
};

// Sums each variable's agreements in rmat and orders the variables by
// decreasing total with the exchange sort. nvar at most 20.
void rank_variables(std::int32_t nvar, const Table2<double, kMaxVariables, kMaxVariables>& rmat,
                    Ranking& ranking);

}  // namespace varscreen
