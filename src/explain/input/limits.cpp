/*
 * Checks objects, then variables, then clusters, and returns the first refusal only.
 */
#include "explain/input/limits.hpp"

#include <cstddef>

#include "run/view_check.hpp"

namespace varscreen::explain {

std::optional<std::string> size_refusal(const Header& header, const std::string& objects_word) {
  if (header.nobj < 2) return std::to_string(header.nobj) + " " + objects_word + "; at least 2 are needed";
  if (auto why = rows_refusal(static_cast<std::size_t>(header.nobj))) return why->message;
  // Has to come before the cast below, which would turn -1 into a huge count. Zero passes on to
  // variables_refusal.
  if (header.nvar < 0) return std::to_string(header.nvar) + " variables; at least 1 is needed";
  if (auto why = variables_refusal(static_cast<std::size_t>(header.nvar))) return why->message;
  if (auto why = clusters_refusal(header.ncl)) return why->message;
  return std::nullopt;
}

}  // namespace varscreen::explain
