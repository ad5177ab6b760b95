#pragma once
// The random numbers of the chance level and of the stability resamples:
// one stream per (seed, purpose, index), so that each variable's
// permutations and each resample are the same whichever thread draws them.

#include <cstdint>

namespace varscreen {

// A bound of SeededStream::below with its remainders by multiplication
// instead of division (Lemire, Kaser and Kurz, "Faster remainder by direct
// computation", 2019): with c = ceil(2^128 / bound), a mod bound is the
// upper 64 bits of ((c a) mod 2^128) * bound, exactly, for every 64-bit a.
// The shuffles draw from the same bounds again and again.
class FixedBound {
 public:
  __extension__ using Wide = unsigned __int128;

  explicit FixedBound(std::uint64_t bound) noexcept
      : bound_(bound), inverse_(bound > 1 ? ~Wide{0} / bound + 1 : 0), limit_(remainder(0 - bound)) {}

  std::uint64_t bound() const noexcept { return bound_; }
  // 2^64 mod bound: the values below it form the short last block.
  std::uint64_t limit() const noexcept { return limit_; }
  // value mod bound (0 for a bound of 0 or 1).
  std::uint64_t remainder(std::uint64_t value) const noexcept {
    if (bound_ <= 1) return 0;
    const Wide fraction = inverse_ * value;
    const Wide low = (fraction & ~std::uint64_t{0}) * Wide{bound_};
    const Wide high = (fraction >> 64) * Wide{bound_};
    return static_cast<std::uint64_t>((high + (low >> 64)) >> 64);
  }

 private:
  std::uint64_t bound_;
  Wide inverse_;
  std::uint64_t limit_;
};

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

  // The same number as below(bound.bound()), without a division.
  std::uint64_t below(const FixedBound& bound) noexcept {
    if (bound.bound() <= 1) return 0;
    for (;;) {
      const std::uint64_t value = next();
      if (value >= bound.limit()) return bound.remainder(value);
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
