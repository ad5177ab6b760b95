#pragma once
// The random numbers of the chance level and of the stability resamples:
// one stream per (seed, purpose, index), so that each variable's
// permutations and each resample are the same whichever thread draws them.

#include <cstdint>

namespace varscreen {

class SeededStream {
 public:
  SeededStream(std::uint64_t seed, std::uint64_t purpose, std::uint64_t index) noexcept : state_(seed) {
    state_ = mix(state_ ^ mix(purpose + kStep) ^ mix(mix(index + kStep) + kStep));
  }

  // SplitMix64: a 64-bit counter through a bijective mixer.
  std::uint64_t next() noexcept {
    state_ += kStep;
    return mix(state_);
  }

  // Uniform on 0..bound-1 (0 for a bound of 0 or 1), by rejection of the
  // short last block, so that no value is favoured.
  std::uint64_t below(std::uint64_t bound) noexcept {
    if (bound <= 1) return 0;
    const std::uint64_t limit = (0 - bound) % bound;  // 2^64 mod bound
    for (;;) {
      const std::uint64_t value = next();
      if (value >= limit) return value % bound;
    }
  }

 private:
  static constexpr std::uint64_t kStep = 0x9e3779b97f4a7c15ULL;
  static std::uint64_t mix(std::uint64_t z) noexcept {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

// The purposes of the streams.
inline constexpr std::uint64_t kPermutationStreams = 1;
inline constexpr std::uint64_t kResampleStreams = 2;

}  // namespace varscreen
