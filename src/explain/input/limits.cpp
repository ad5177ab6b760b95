#include "explain/input/limits.hpp"

#include <cstddef>

#include "core/capacities.hpp"
#include "run/view_check.hpp"

namespace varscreen::explain {

std::optional<std::string> size_refusal(const Header& header, const std::string& objects_word) {
  // The rows are this program's own cap: it reads a table whole, and
  // screens it as varscreen would, with up to varscreen's objects.
  if (header.nobj < 2 || header.nobj > kMaxInputObjects) {
    return std::to_string(header.nobj) + " " + objects_word + "; from 2 to " +
           std::to_string(kMaxInputObjects) + " objects are allowed";
  }
  // The variables and clusters are the screening library's.
  if (header.nvar < 0) return std::to_string(header.nvar) + " variables; at least 1 is needed";
  if (auto why = variables_refusal(static_cast<std::size_t>(header.nvar))) return why->message;
  if (auto why = clusters_refusal(header.ncl)) return why->message;
  return std::nullopt;
}

}  // namespace varscreen::explain
