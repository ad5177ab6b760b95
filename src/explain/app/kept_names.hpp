#pragma once
// The names of the kept tables when several inputs share one folder.

#include <string>
#include <vector>

namespace varscreen::explain {

// One file name per input: the input's own file name (without its folder)
// with a ".gz" ending dropped and its extension made ".csv" ("iris.tsv.gz"
// gives "iris.csv", "CLUSDAT" "CLUSDAT.csv"); a name already taken gets
// "-2", "-3", ... before ".csv", so no table overwrites another.
std::vector<std::string> kept_names(const std::vector<std::string>& inputs);

}  // namespace varscreen::explain
