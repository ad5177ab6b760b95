#pragma once
// The names of the report pages when several inputs share one folder.

#include <string>
#include <vector>

namespace varscreen::explain {

// One file name per input: the input's own file name (without its folder)
// followed by ".html"; an input whose page name is already taken gets
// "-2", "-3", ... before ".html", so no page overwrites another.
std::vector<std::string> page_names(const std::vector<std::string>& inputs);

}  // namespace varscreen::explain
