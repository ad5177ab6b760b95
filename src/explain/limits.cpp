/*
 * Compares a header's object, variable and cluster counts, in that order, with the fixed
 * capacities and returns the text for the first one out of range, or nothing when all fit. Both
 * ends of each range are allowed.
 */
#include "explain/limits.hpp"

#include "core/capacities.hpp"

namespace varscreen::explain {

std::optional<std::string> size_refusal(const Header& header, const std::string& objects_word) {
  if (header.nobj < 2 || header.nobj > kMaxInputObjects) {
    return std::to_string(header.nobj) + " " + objects_word + "; from 2 to " +
           std::to_string(kMaxInputObjects) + " objects are allowed";
  }
  if (header.nvar < 1 || header.nvar > kMaxVariables) {
    return std::to_string(header.nvar) + " variables; from 1 to " + std::to_string(kMaxVariables) +
           " are allowed";
  }
  if (header.ncl < 1 || header.ncl > kMaxClusters) {
    return std::to_string(header.ncl) + " clusters; from 1 to " + std::to_string(kMaxClusters) +
           " are allowed";
  }
  return std::nullopt;
}

}  // namespace varscreen::explain
