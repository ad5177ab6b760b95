#include "reference/routines.hpp"

namespace varscreen {

// No routine for one column: the straight screening masks every variable.
const Routines kReferenceRoutines{reference::ward, reference::kmeans, reference::randx, nullptr};

}  // namespace varscreen
