#pragma once

namespace varscreen {

// Processor time of this process, user and system together, in seconds with
// microsecond resolution; -1.0 where the platform cannot report it.
double processor_seconds();

}  // namespace varscreen
