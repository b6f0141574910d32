#include "engine/window/openal/clip_synth.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace engine {
namespace {

constexpr float tau = glm::two_pi<float>();

// A clip of `seconds` whose sample at time t is shape(t); scaled so its peak sits below full scale.
SynthesisedClip make_clip(std::string name, int rate, float seconds, const std::function<float(float)>& shape) {
  std::vector<float> wave(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = shape(static_cast<float>(i) / static_cast<float>(rate));
  float peak = 1e-6f;
  for (float s : wave) peak = std::max(peak, std::abs(s));
  SynthesisedClip clip{std::move(name), rate, {}};
  clip.samples.reserve(wave.size());
  for (float s : wave) clip.samples.push_back(static_cast<std::int16_t>(std::lround(s / peak * 0.8f * 32767.0f)));
  return clip;
}

// Band-limited sawtooth: the first `harmonics` partials at 1/k.
float saw(float frequency, float t, int harmonics) {
  float sum = 0.0f;
  for (int k = 1; k <= harmonics; ++k) sum += std::sin(tau * frequency * static_cast<float>(k) * t) / static_cast<float>(k);
  return sum;
}

// Odd partials only: a hollow, reedy square.
float square(float frequency, float t, int harmonics) {
  float sum = 0.0f;
  for (int k = 1; k <= harmonics; k += 2) sum += std::sin(tau * frequency * static_cast<float>(k) * t) / static_cast<float>(k);
  return sum;
}

// White noise through a one-pole low-pass; `smoothing` near 1 makes it darker.
class Noise {
 public:
  explicit Noise(float smoothing, unsigned seed) : smoothing_(smoothing), random_(seed) {}
  float operator()() {
    state_ = state_ * smoothing_ + uniform_(random_) * (1.0f - smoothing_);
    return state_;
  }

 private:
  float smoothing_;
  float state_ = 0.0f;
  std::minstd_rand random_;
  std::uniform_real_distribution<float> uniform_{-1.0f, 1.0f};
};

// A short fade at both ends of a tone so it starts and stops without a click.
float gate(float t, float start, float length, float fade = 0.01f) {
  const float local = t - start;
  if (local < 0.0f || local > length) return 0.0f;
  return std::min({1.0f, local / fade, (length - local) / fade});
}

}  // namespace

std::vector<SynthesisedClip> synthesise_clips(int rate) {
  std::vector<SynthesisedClip> clips;
  // Loops last one second, so every whole-hertz partial and modulation closes on itself.
  clips.push_back(make_clip("engine_idle", rate, 1.0f, [](float t) {
    const float throb = 0.75f + 0.25f * std::sin(tau * 6.0f * t);
    return throb * (saw(38.0f, t, 6) + 0.4f * std::sin(tau * 76.0f * t));
  }));
  clips.push_back(make_clip("throttle", rate, 1.0f, [noise = Noise(0.6f, 7)](float t) mutable {
    const float growl = 0.85f + 0.15f * std::sin(tau * 11.0f * t);
    return growl * saw(72.0f, t, 10) + 0.35f * noise();
  }));
  clips.push_back(make_clip("reverse_beeper", rate, 1.0f, [](float t) {
    return gate(t, 0.0f, 0.5f) * std::sin(tau * 1000.0f * t);
  }));
  clips.push_back(make_clip("horn", rate, 1.0f, [](float t) {
    return square(350.0f, t, 7) + square(440.0f, t, 7);
  }));
  clips.push_back(make_clip("brake_hiss", rate, 0.8f, [noise = Noise(0.05f, 11)](float t) mutable {
    const float envelope = std::min(1.0f, t / 0.03f) * std::exp(-3.5f * t);
    return envelope * noise();
  }));
  clips.push_back(make_clip("crash", rate, 1.2f, [noise = Noise(0.3f, 13)](float t) mutable {
    const float thump = std::exp(-9.0f * t) * std::sin(tau * 55.0f * t);
    const float debris = std::exp(-4.0f * t) * noise();
    return std::min(1.0f, t / 0.002f) * (1.2f * thump + debris);
  }));
  clips.push_back(make_clip("indicator_tick", rate, 0.6f, [](float t) {
    const float tick = gate(t, 0.0f, 0.02f, 0.002f) * std::sin(tau * 2400.0f * t);
    const float tock = gate(t, 0.3f, 0.02f, 0.002f) * std::sin(tau * 1800.0f * t);
    return tick + 0.8f * tock;
  }));
  return clips;
}

}  // namespace engine
