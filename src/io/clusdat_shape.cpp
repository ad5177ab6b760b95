/*
 * Checks a header's counts one after another and words a refusal for the first that is out of
 * range.
 */
#include "io/clusdat_shape.hpp"

#include "core/capacities.hpp"

namespace varscreen {

// Only one refusal is given: a header with 1 object and 25 variables is refused for its objects
// alone.
std::optional<std::string> header_refusal(const Header& header, VariableCount variables) {
  if (header.nobj < 2 || header.nobj > kMaxInputObjects) {
    return "Header gives " + std::to_string(header.nobj) + " objects; from 2 to " +
           std::to_string(kMaxInputObjects) + " are allowed";
  }
  // Only the upper limit is tested here; a count of 0 or -3 goes on to the last check, which
  // depends on the caller.
  if (header.nvar > kMaxVariables) {
    return "Header gives " + std::to_string(header.nvar) + " variables; at most " +
           std::to_string(kMaxVariables) + " are allowed";
  }
  if (header.ncl < 1 || header.ncl > kMaxClusters) {
    return "Header gives " + std::to_string(header.ncl) + " clusters; from 1 to " +
           std::to_string(kMaxClusters) + " are allowed";
  }
  if (variables == VariableCount::AtLeastOne && header.nvar < 1) {
    return "Header gives " + std::to_string(header.nvar) + " variables; from 1 to " +
           std::to_string(kMaxVariables) + " are allowed";
  }
  return std::nullopt;
}

}  // namespace varscreen
