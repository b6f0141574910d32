/*
 * Plays the world's audio sources through OpenAL, using clips synthesised at construction. Opening
 * an output, a real device or a loopback one, closes the former one and uploads the clips as
 * buffers. At the end of each frame the listener follows the main camera, and each playing source
 * with a known clip gets a voice, an OpenAL source that is started, updated or freed to match.
 * Without an open context end_frame does nothing, so the game runs on in silence.
 */
#include "engine/window/openal/openal_mixer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

#include <alext.h>

#include <algorithm>

namespace engine {
namespace {

// OpenAL's axes are right-handed with -Z ahead; ours are left-handed with +Z ahead. Mirroring Z
// maps one onto the other and keeps right as right and ahead as ahead.
glm::vec3 to_al(glm::vec3 v) { return {v.x, v.y, -v.z}; }

// OpenAL's pitch multiplier must be positive, so a source pitch of 0 or below is sent as 0.01.
constexpr float min_pitch = 0.01f;

}  // namespace

OpenAlMixer::OpenAlMixer(World& world) : Service(world), clips_(synthesise_clips()) {
  // The sources' clocks advance before this mixer reads them each frame.
  world.service<AudioSystem>();
  // Lengths are registered before any device is opened, so they are known even when the game runs
  // silent.
  for (const SynthesisedClip& clip : clips_) SoundLibrary::set_length(clip.name, clip.seconds());
  open_output();
}

OpenAlMixer::~OpenAlMixer() { close(); }

bool OpenAlMixer::open_output(const char* device_name) {
  close();
  ALCdevice* device = alcOpenDevice(device_name);
  return start(device, nullptr, device_name ? device_name : "the default sound device");
}

bool OpenAlMixer::open_loopback(int sample_rate) {
  close();
  // Without the extension a null device goes to start, which handles it like any other failed
  // opening.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return start(nullptr, nullptr, "a loopback sound device");
  const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, sample_rate, 0};
  // Set after close, which clears it, and before start, which clears it again on failure; render
  // relies on it.
  loopback_ = true;
  return start(open ? open(nullptr) : nullptr, attributes, "a loopback sound device");
}

bool OpenAlMixer::start(ALCdevice* device, const ALCint* attributes, const char* what) {
  ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
  // On failure, whichever of the context and device exists is released and the members stay null.
  // The warning is logged once in the mixer's life, however many openings fail.
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    loopback_ = false;
    if (!warned_no_device_) log_warning("sound: cannot open {}; running silent", what);
    warned_no_device_ = true;
    return false;
  }
  device_ = device;
  context_ = context;
  // The distance model and the buffers belong to the context and its device, so they are set up
  // again at each opening; clips_ keeps the samples for that.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  for (const SynthesisedClip& clip : clips_) {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)),
                 clip.sample_rate);
    buffers_.emplace(clip.name, buffer);
  }
  return true;
}

// The order matters: OpenAL refuses to delete a buffer still attached to a source, so voices go
// first, then buffers, and the context before its device. With nothing open it returns at once, so
// repeated calls do no harm.
void OpenAlMixer::close() {
  if (!context_) return;
  close_voices();
  for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
  context_ = nullptr;
  device_ = nullptr;
  loopback_ = false;
}

void OpenAlMixer::close_voices() {
  for (auto& [source, voice] : voices_) {
    alSourceStop(voice.name);
    alDeleteSources(1, &voice.name);
  }
  voices_.clear();
}

void OpenAlMixer::render(std::span<std::int16_t> stereo) {
  if (!loopback_) return;
  const auto mix = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
  // OpenAL counts frames, not samples: a span of 2048 values holds 1024 left and right pairs.
  if (mix) mix(device_, stereo.data(), static_cast<ALCsizei>(stereo.size() / 2));
}

void OpenAlMixer::end_frame() {
  if (!context_) return;
  // Voices served in this pass are stamped with this number; those left with an older one are
  // freed at the end.
  ++frame_;
  update_listener();
  for (AudioSource* source : world().service<AudioSystem>().sources()) {
    if (!source->is_playing()) continue;
    const auto buffer = buffers_.find(source->clip);
    if (buffer == buffers_.end()) {
      // Each unknown name is reported once, not every frame. Its voice, if it had one for an
      // earlier clip, goes unstamped and is freed below.
      if (unknown_clips_.insert(source->clip).second) log_warning("sound: no clip named '{}'", source->clip);
      continue;
    }
    auto [it, created] = voices_.try_emplace(source);
    Voice& voice = it->second;
    // The same address may now hold another source: the old one's reference has gone empty.
    if (created || voice.source.get() != source) {
      if (!created) alDeleteSources(1, &voice.name);
      voice = Voice{Ref<AudioSource>(source), 0, {}, -1, 0};
      alGenSources(1, &voice.name);
    }
    voice.seen = frame_;
    // A changed play count means the source was started again, and a changed clip needs another
    // buffer. Otherwise the sound runs on and just its parameters follow.
    if (voice.plays != source->plays() || voice.clip != source->clip) restart(voice, *source, buffer->second);
    update(voice, *source);
  }
  // Stopped, silenced or gone: their OpenAL sources are freed.
  std::erase_if(voices_, [&](auto& entry) {
    if (entry.second.seen == frame_) return false;
    alSourceStop(entry.second.name);
    alDeleteSources(1, &entry.second.name);
    return true;
  });
}

void OpenAlMixer::restart(Voice& voice, const AudioSource& source, ALuint buffer) {
  // OpenAL does not let a playing source change its buffer, so it is stopped first.
  alSourceStop(voice.name);
  alSourcei(voice.name, AL_BUFFER, static_cast<ALint>(buffer));
  // A source that began before the mixer saw it picks up where its clock is.
  alSourcef(voice.name, AL_SEC_OFFSET, source.time());
  voice.clip = source.clip;
  voice.plays = source.plays();
  // Gain, pitch and position are set before playing, so the first samples are not heard with stale
  // values.
  update(voice, source);
  alSourcePlay(voice.name);
}

void OpenAlMixer::update(Voice& voice, const AudioSource& source) {
  const ALuint s = voice.name;
  alSourcef(s, AL_GAIN, source.mute ? 0.0f : std::max(source.volume, 0.0f));
  alSourcef(s, AL_PITCH, std::max(source.pitch, min_pitch));
  alSourcei(s, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  // The blend acts as a switch: above 0.5 the sound is placed in the world, at 0.5 or below it
  // plays flat.
  if (source.spatial_blend > 0.5f) {
    const glm::vec3 p = to_al(source.transform().position());
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(s, AL_POSITION, p.x, p.y, p.z);
    alSourcef(s, AL_REFERENCE_DISTANCE, 1.0f);
    // With a reference distance of 1 the gain is 1 / distance: 0.25 at 4 units. Past max_distance
    // it falls no further, so a maximum of 20 holds it at 0.05. The maximum is kept from dropping
    // below the reference distance.
    alSourcef(s, AL_MAX_DISTANCE, std::max(source.max_distance, 1.0f));
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Relative to the listener at position zero, the sound moves along with it, and a rolloff of 0
    // takes distance out of the gain.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
  }
}

void OpenAlMixer::update_listener() {
  const Camera* camera = main_camera(world());
  // With no main camera the listener stands at the origin, looking along +Z with +Y up.
  const glm::vec3 position = camera ? camera->transform().position() : glm::vec3(0.0f);
  const glm::vec3 ahead = camera ? camera->transform().forward() : glm::vec3(0, 0, 1);
  const glm::vec3 up = camera ? camera->transform().up() : glm::vec3(0, 1, 0);
  const glm::vec3 p = to_al(position), a = to_al(ahead), u = to_al(up);
  // OpenAL expects the ahead vector first, then up. The default ahead (0, 0, 1) arrives as (0, 0,
  // -1).
  const ALfloat orientation[] = {a.x, a.y, a.z, u.x, u.y, u.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace engine
