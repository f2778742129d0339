// The run-time library's 32-bit linear congruential generator: a draw in [0, n) steps the state
// to state x 134775813 + 1 (mod 2^32) and returns the upper 32 bits of new state x n.
#pragma once

#include <cstdint>

namespace platform {

class Lcg {
  public:
    explicit Lcg(uint32_t seed = 0) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    uint32_t State() const { return state_; }
    uint32_t Draw(uint32_t n) {
        state_ = state_ * 134775813u + 1u;
        return static_cast<uint32_t>((static_cast<uint64_t>(state_) * n) >> 32);
    }

  private:
    uint32_t state_;
};

}  // namespace platform
