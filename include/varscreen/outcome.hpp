#pragma once
// Errors as values: every call returns either its result or a refusal that
// says why it gave none. Nothing is thrown across the library's calls.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace varscreen {

enum class RefusalCode {
  empty_input,            // no rows or no columns
  ragged_input,           // the data end inside a row, or a view reaches outside its data
  too_few_objects,        // fewer than 2 (complete) rows
  clusters_out_of_range,  // clusters outside 1..20
  non_finite_value,       // NaN or an infinity; row and column say where
  too_large,              // a size past limits()
  invalid_argument,       // a negative thread count, a block outside the matrix, labels outside 1..20
  cancelled,              // the cancellation flag was set
  out_of_memory,          // an allocation failed
  internal_error,         // anything else that went wrong inside (e.g. a thread could not start)
};

struct Refusal {
  RefusalCode code = RefusalCode::internal_error;
  std::string message;
  // The place of a non-finite value, from 0; -1 for other refusals.
  std::int64_t row = -1;
  std::int64_t column = -1;
};

// Either a T or a Refusal. Check before taking the value:
//   if (!outcome) report(outcome.refusal().message);
//   else use(*outcome);
// Taking the value of a refusal, or the refusal of a value, ends the
// program (std::abort): it is a fault of the calling code, not of data.
template <class T>
class Outcome {
 public:
  Outcome(T value) noexcept(std::is_nothrow_move_constructible_v<T>)
      : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Refusal refusal) noexcept : state_(std::in_place_index<1>, std::move(refusal)) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & noexcept { return *checked<0>(); }
  const T& value() const& noexcept { return *checked<0>(); }
  T&& value() && noexcept { return std::move(*checked<0>()); }
  T& operator*() & noexcept { return value(); }
  const T& operator*() const& noexcept { return value(); }
  T* operator->() noexcept { return checked<0>(); }
  const T* operator->() const noexcept { return checked<0>(); }

  const Refusal& refusal() const noexcept { return *checked<1>(); }

 private:
  template <std::size_t I>
  auto* checked() noexcept {
    auto* held = std::get_if<I>(&state_);
    if (held == nullptr) std::abort();
    return held;
  }
  template <std::size_t I>
  const auto* checked() const noexcept {
    const auto* held = std::get_if<I>(&state_);
    if (held == nullptr) std::abort();
    return held;
  }

  std::variant<T, Refusal> state_;
};

}  // namespace varscreen
