#pragma once
// Building refusals, and the guard that turns anything thrown inside a
// library call into one, so that nothing crosses the library's surface.

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "varscreen/outcome.hpp"

namespace varscreen {

inline Refusal refusal(RefusalCode code, std::string message) {
  return Refusal{code, std::move(message), -1, -1};
}

// Runs `call` and returns what it returns, or a refusal for what it threw.
// The texts fit in a string's own storage: building them allocates nothing
// when memory has just run out.
template <class Call>
auto guarded(Call&& call) noexcept -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return Refusal{RefusalCode::out_of_memory, "out of memory", -1, -1};
  } catch (...) {
    return Refusal{RefusalCode::internal_error, "internal error", -1, -1};
  }
}

}  // namespace varscreen
