#pragma once
// The one seeded generator of the game (main thread only).
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t seed) { engine_.seed(seed); }

  // Uniform in [a, b); a when the range is empty.
  int range(int a, int b);
  // Uniform in [a, b].
  float range(float a, float b);
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
