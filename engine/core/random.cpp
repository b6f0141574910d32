#include "engine/core/random.h"

namespace engine {

int Random::range(int a, int b) {
  if (b <= a) return a;
  return std::uniform_int_distribution<int>(a, b - 1)(engine_);
}

float Random::range(float a, float b) {
  if (b <= a) return a;
  // The closed interval: scale a draw from [0, 1] rather than the half-open real distribution.
  double u = static_cast<double>(engine_() >> 11) / static_cast<double>((1ull << 53) - 1);
  return static_cast<float>(a + (b - a) * u);
}

}  // namespace engine
