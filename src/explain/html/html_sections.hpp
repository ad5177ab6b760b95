#pragma once
// The charts of the picture report, each a piece of markup (inline SVG and
// HTML, no script) that the page puts together.

#include <string>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

// The ranking as horizontal bars in rank order (class "bar", "bar kept"
// for the variables the cut keeps), with the largest-gap cut as a line;
// beyond 60 variables, a profile of every total over its rank and bars
// for the leading variables only.
std::string ranking_chart(const Explanation& explanation);

// The first `shown` variables of the ranking as an HTML list (class
// "ranking-list"; its items "kept" for the variables the cut keeps, an
// item "cut" at the cut), which a narrow screen shows instead of the bars.
std::string ranking_list(const Explanation& explanation, std::size_t shown);

// The agreement matrix as a heat map, variables in rank order: one cell
// (class "cell") per ordered pair, p x p with the diagonal (class
// "cell diag", no value), the index in every other cell, a diverging
// scale centred on 0, NaN cells hatched (class "cell nan"); beyond 60
// variables, one picture of block means instead of the cells.
std::string agreement_heat_map(const Explanation& explanation);

// Per variable, in rank order: the working objects' values as a strip of
// ticks coloured by their cluster on that variable, and each cluster's
// size and mean; of a wide data set, the kept and leading variables only.
std::string cluster_strips(const Explanation& explanation);

}  // namespace varscreen::explain
