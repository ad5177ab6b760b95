// varscreen: ranks the variables of "CLUSDAT" by how far their one-variable
// cluster structures agree, and writes the ranking to "SOLCLUS".
// The command line is ignored.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "run/driver.hpp"

int main() {
  try {
    return varscreen::run();
  } catch (const std::bad_alloc&) {
    (void)std::fprintf(stderr, "Operating system error: %s\nMemory allocation failed\n",
                       std::strerror(ENOMEM));
    return 1;
  }
}
