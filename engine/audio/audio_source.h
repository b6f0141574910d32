#pragma once
// A sound source. Its state (playing, time, pitch, volume, loop) is kept headless; the window build's
// mixer plays what the sources say.
#include "engine/core/component.h"
#include "engine/core/service.h"

#include <string>
#include <vector>

namespace engine {

class AudioSource : public Component {
 public:
  COMPONENT(AudioSource)
  std::string clip;         // clip name in the sound library
  bool play_on_awake = true;  // starts whenever the object becomes live
  bool loop = false;
  bool mute = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  float spatial_blend = 0.0f;  // 0 flat, 1 positional
  float max_distance = 500.0f;
  int priority = 128;          // 0 highest, 256 lowest
  float reverb_zone_mix = 1.0f;
  FIELDS(clip, play_on_awake, loop, mute, volume, pitch, spatial_blend, max_distance, priority,
         reverb_zone_mix)

  // Restarts from the beginning when already playing.
  void play();
  void stop();
  bool is_playing() const { return playing_; }
  float time() const { return time_; }
  // The same clip again changes nothing; another clip stops the source.
  void set_clip(const std::string& name);
  int plays() const { return plays_; }

  // Advances the play position; a clip that does not loop stops at its end.
  void advance(float dt);

  void on_enable() override;
  void on_disable() override;

 private:
  bool playing_ = false;
  float time_ = 0.0f;
  int plays_ = 0;
};

// Clip lengths by name; the window build registers the clips it loads or synthesises.
class SoundLibrary {
 public:
  static void set_length(const std::string& clip, float seconds);
  // Unknown clips last one second.
  static float length(const std::string& clip);
};

// Moves every playing source on once per frame.
class AudioSystem : public Service {
 public:
  using Service::Service;
  void add(AudioSource& source) { sources_.push_back(&source); }
  void remove(AudioSource& source) { std::erase(sources_, &source); }
  const std::vector<AudioSource*>& sources() const { return sources_; }
  void end_frame() override;
  void scene_unloaded() override { sources_.clear(); }

 private:
  std::vector<AudioSource*> sources_;
};

}  // namespace engine
