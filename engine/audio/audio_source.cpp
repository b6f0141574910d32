/*
 * Tracks how far each sound source is into its clip, without producing sound. Enabled sources are
 * registered with the audio system, which advances them by the frame time at the end of the frame.
 * Clip lengths come from one table shared by every world in the process.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

REGISTER_COMPONENT(AudioSource);

namespace {
std::map<std::string, float>& clip_lengths() {
  static std::map<std::string, float> lengths;
  return lengths;
}
}  // namespace

void SoundLibrary::set_length(const std::string& clip, float seconds) { clip_lengths()[clip] = seconds; }

float SoundLibrary::length(const std::string& clip) {
  auto it = clip_lengths().find(clip);
  return it == clip_lengths().end() ? 1.0f : it->second;
}

void AudioSource::play() {
  // A disabled source, or one on a dormant object, stays silent.
  if (!live_and_enabled()) return;
  playing_ = true;
  time_ = 0.0f;
  // Counts restarts too, so a replay shows even if is_playing() stayed true.
  ++plays_;
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0.0f;
}

void AudioSource::set_clip(const std::string& name) {
  if (name == clip) return;
  clip = name;
  stop();
}

void AudioSource::advance(float dt) {
  if (!playing_) return;
  // The floor keeps time moving forward at zero or negative pitch.
  time_ += dt * std::max(pitch, 0.01f);
  const float length = SoundLibrary::length(clip);
  if (time_ < length) return;
  // Keeps the overshoot: 2.3 seconds into a 2 second loop becomes 0.3. A zero length is handled
  // apart because fmod would give NaN.
  if (loop) time_ = length > 0.0f ? std::fmod(time_, length) : 0.0f;
  else stop();
}

void AudioSource::on_enable() {
  world().service<AudioSystem>().add(*this);
  if (play_on_awake) play();
}

void AudioSource::on_disable() {
  stop();
  if (auto* system = world().find_service<AudioSystem>()) system->remove(*this);
}

void AudioSystem::end_frame() {
  const float dt = world().time().frame_time();
  for (AudioSource* s : sources_) s->advance(dt);
}

}  // namespace engine
