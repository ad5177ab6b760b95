#include "explain/input/limits.hpp"

#include "core/capacities.hpp"
#include "varscreen/varscreen.hpp"

namespace varscreen::explain {

std::optional<std::string> size_refusal(const Header& header, const std::string& objects_word) {
  if (header.nobj < 2 || header.nobj > kMaxInputObjects) {
    return std::to_string(header.nobj) + " " + objects_word + "; from 2 to " +
           std::to_string(kMaxInputObjects) + " objects are allowed";
  }
  const auto most_variables = static_cast<std::int64_t>(limits().max_variables);
  if (header.nvar < 1 || header.nvar > most_variables) {
    return std::to_string(header.nvar) + " variables; from 1 to " + std::to_string(most_variables) +
           " are allowed";
  }
  if (header.ncl < 1 || header.ncl > kMaxClusters) {
    return std::to_string(header.ncl) + " clusters; from 1 to " + std::to_string(kMaxClusters) +
           " are allowed";
  }
  return std::nullopt;
}

}  // namespace varscreen::explain
