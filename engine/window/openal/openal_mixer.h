#pragma once
// Plays the world's audio sources through OpenAL: one OpenAL source per playing AudioSource, with
// its clip, pitch, volume and loop; positional when its spatial blend is above one half, heard
// from the main camera. The clips are synthesised when the mixer starts and their lengths go into
// the SoundLibrary. Without a sound device the game runs silent after one warning.
#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/window/openal/clip_synth.h"

#include <al.h>
#include <alc.h>

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>

namespace engine {

class AudioSource;

class OpenAlMixer : public Service {
 public:
  // Opens the default output device.
  explicit OpenAlMixer(World& world);
  ~OpenAlMixer() override;

  // Reopens on the named output device (null: the default); false, and silent, without it.
  bool open_output(const char* device_name = nullptr);
  // Reopens on a device that mixes only when render() asks, into memory; false if unavailable.
  bool open_loopback(int sample_rate);
  // Loopback device only: mixes the next frames into interleaved 16-bit stereo.
  void render(std::span<std::int16_t> stereo);

  bool has_device() const { return context_ != nullptr; }
  // OpenAL sources in use, one per playing AudioSource with a known clip.
  int voice_count() const { return static_cast<int>(voices_.size()); }

  void end_frame() override;
  void scene_unloaded() override { close_voices(); }

 private:
  struct Voice {
    Ref<AudioSource> source;
    ALuint name = 0;
    std::string clip;
    int plays = 0;
    long seen = 0;
  };

  bool start(ALCdevice* device, const ALCint* attributes, const char* what);
  void close();
  void close_voices();
  void update_listener();
  void update(Voice& voice, const AudioSource& source);
  void restart(Voice& voice, const AudioSource& source, ALuint buffer);

  std::vector<SynthesisedClip> clips_;
  std::map<std::string, ALuint, std::less<>> buffers_;
  std::unordered_map<const AudioSource*, Voice> voices_;
  std::set<std::string, std::less<>> unknown_clips_;  // warned about once each
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool loopback_ = false;
  bool warned_no_device_ = false;
  long frame_ = 0;
};

}  // namespace engine
