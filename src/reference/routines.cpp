#include "reference/routines.hpp"

namespace varscreen {

const Routines kReferenceRoutines{reference::ward, reference::kmeans, reference::randx};

}  // namespace varscreen
