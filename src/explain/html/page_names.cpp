/*
 * Turns input paths into page names that differ from one another, in the order of the inputs,
 * using a set of the names already given out.
 */
#include "explain/html/page_names.hpp"

#include <filesystem>
#include <set>

namespace varscreen::explain {

std::vector<std::string> page_names(const std::vector<std::string>& inputs) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& input : inputs) {
    std::string base = std::filesystem::path(input).filename().string();
    if (base.empty() || base == "." || base == "..") base = "input";
    std::string name = base + ".html";
    // For a/x.csv and b/x.csv the names are x.csv.html and x.csv-2.html.
    for (int suffix = 2; taken.count(name) > 0; ++suffix)
      name = base + "-" + std::to_string(suffix) + ".html";
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

}  // namespace varscreen::explain
