/*
 * Turns input paths into distinct CSV names, in input order, remembering in a set every name given
 * out.
 */
#include "explain/app/kept_names.hpp"

#include <filesystem>
#include <set>

namespace varscreen::explain {

std::vector<std::string> kept_names(const std::vector<std::string>& inputs) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& input : inputs) {
    std::filesystem::path file = std::filesystem::path(input).filename();
    if (file.extension() == ".gz") file = file.stem();
    std::string base = file.stem().string();
    if (base.empty() || base == "." || base == "..") base = "input";
    std::string name = base + ".csv";
    // The inputs a/x.csv, b/x.tsv and x-2.csv give x.csv, x-2.csv and x-2-2.csv.
    for (int suffix = 2; taken.count(name) > 0; ++suffix) name = base + "-" + std::to_string(suffix) + ".csv";
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

}  // namespace varscreen::explain
