#pragma once
// Whether this build runs under AddressSanitizer: its shadow memory needs
// terabytes of address space (so no address-space limit can be set on a
// sanitized program) and its quarantine of freed blocks makes the resident
// size say nothing about the program's own use.

namespace varscreen::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace varscreen::testing
