/*
 * Puts an input failure into words, leaving out a line number of 0, and numbers variables as
 * names.
 */
#include "explain/input/data_set.hpp"

namespace varscreen::explain {

std::string describe(const InputError& error) {
  std::string text = "varscreen-explain: " + error.file();
  if (error.line() > 0) {
    text += ':';
    text += std::to_string(error.line());
  }
  text += ": ";
  text += error.what();
  return text;
}

std::vector<std::string> numbered_names(std::int32_t nvar) {
  std::vector<std::string> names;
  // An nvar of 0 or less gives an empty list.
  for (std::int32_t v = 1; v <= nvar; ++v) names.push_back(std::to_string(v));
  return names;
}

}  // namespace varscreen::explain
