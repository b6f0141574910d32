#pragma once
// The game's sound clips, made from oscillators and noise when the mixer starts: mono 16-bit PCM.
// The looping clips hold a whole number of every period they contain, so the loop point does not
// click.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct SynthesisedClip {
  std::string name;
  int sample_rate = 0;
  std::vector<std::int16_t> samples;
  float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sample_rate); }
};

// engine_idle, throttle, reverse_beeper, horn (loops); brake_hiss, crash (one shot);
// indicator_tick (a tick and a tock 0.3 s apart, to loop with a blinking lamp).
std::vector<SynthesisedClip> synthesise_clips(int sample_rate = 22050);

}  // namespace engine
