// The OpenAL mixer on a loopback device: what the audio sources say is what comes out.
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/window/openal/openal_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using engine::AudioSource;
using engine::OpenAlMixer;

// Root mean square, in 16-bit steps, below which a channel counts as silent (the mixer dithers).
constexpr double silence = 10.0;

// Source changes reach the mixer when the world runs a frame, so the tests change a source, run a
// frame and only then listen.
struct WindowMixer : ::testing::Test {
  engine::World world;
  OpenAlMixer& mixer = world.service<OpenAlMixer>();
  engine::SceneObject& bus = world.create_object("Bus");

  AudioSource& source(const std::string& clip) {
    auto& s = bus.add_component<AudioSource>();
    // Only an explicit play() should make sound, and looping keeps a short clip from running out
    // while it is being measured.
    s.play_on_awake = false;
    s.loop = true;
    s.set_clip(clip);
    return s;
  }
  // Loudness of a tenth of a second, left and right, after a moment for changes to settle.
  std::pair<double, double> listen() {
    // Two channels of 4410 frames, which is 0.1 s at the 44100 Hz the tests open. The second
    // render overwrites the first, so only settled sound is measured.
    std::vector<std::int16_t> samples(2 * 4410);
    mixer.render(samples);
    mixer.render(samples);
    double left = 0, right = 0;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
      // Summed as double because two full-scale squares, about 1.07e9 each, would already overflow
      // a 32-bit int.
      left += double(samples[i]) * samples[i];
      right += double(samples[i + 1]) * samples[i + 1];
    }
    return {std::sqrt(left / 4410), std::sqrt(right / 4410)};
  }
  double loudness() {
    const auto [l, r] = listen();
    return l + r;
  }
};

// No device is opened and no frame runs here: the lengths must be known once the fixture has
// fetched the mixer.
TEST_F(WindowMixer, RegistersTheLengthsOfItsClips) {
  EXPECT_NEAR(engine::SoundLibrary::length("crash"), 1.2f, 1e-3f);
  EXPECT_NEAR(engine::SoundLibrary::length("engine_idle"), 1.0f, 1e-3f);
  EXPECT_NEAR(engine::SoundLibrary::length("indicator_tick"), 0.6f, 1e-3f);
}

TEST_F(WindowMixer, PlaysWhatIsPlayingAndStopsWhatStopped) {
  ASSERT_TRUE(mixer.open_loopback(44100)) << "OpenAL without the loopback device";
  AudioSource& horn = source("horn");
  world.run_frame(0.02f);
  // The source exists but has not been played, so it must not take up a voice.
  EXPECT_EQ(mixer.voice_count(), 0);
  EXPECT_LT(loudness(), silence);

  horn.play();
  world.run_frame(0.02f);
  EXPECT_EQ(mixer.voice_count(), 1);
  EXPECT_GT(loudness(), 100 * silence);

  horn.mute = true;
  world.run_frame(0.02f);
  EXPECT_LT(loudness(), silence);
  horn.mute = false;
  horn.volume = 0.25f;
  world.run_frame(0.02f);
  const double quiet = loudness();
  horn.volume = 1.0f;
  world.run_frame(0.02f);
  // Volume acts as a linear gain: going from 0.25 to 1 makes the signal 4 times as strong, give or
  // take a tenth.
  EXPECT_NEAR(loudness() / quiet, 4.0, 0.4);

  horn.stop();
  world.run_frame(0.02f);
  EXPECT_EQ(mixer.voice_count(), 0);
  EXPECT_LT(loudness(), silence);

  horn.play();
  world.run_frame(0.02f);
  bus.set_active(false);  // a dormant object's sound stops
  world.run_frame(0.02f);
  EXPECT_EQ(mixer.voice_count(), 0);
  // Destroys the object whose source the mixer has played, then runs one more frame, which the
  // mixer must get through without it.
  world.destroy(bus);
  world.run_frame(0.02f);
}

TEST_F(WindowMixer, ASpatialSourceIsHeardFromTheMainCamerasSide) {
  ASSERT_TRUE(mixer.open_loopback(44100));
  world.create_object("Camera").add_component<engine::Camera>();  // at the origin, looking along +Z
  AudioSource& engine_sound = source("engine_idle");
  engine_sound.spatial_blend = 1.0f;
  // With the camera looking along +Z, +X is its right, so the right channel must be more than
  // twice as loud as the left.
  bus.transform().set_position({8, 0, 0});  // to the camera's right
  engine_sound.play();
  world.run_frame(0.02f);
  const auto [left, right] = listen();
  EXPECT_GT(right, left * 2.0) << "left " << left << ", right " << right;

  // Only the blend changes and the bus stays at x = 8, so the evened-out channels are due to the
  // blend alone.
  engine_sound.spatial_blend = 0.0f;  // flat: both sides alike wherever it is
  world.run_frame(0.02f);
  const auto [flat_left, flat_right] = listen();
  EXPECT_NEAR(flat_left / flat_right, 1.0, 0.05);
}

// Opening fails twice but warns once. A playing source must still get through a frame, with no
// voice given to it.
TEST_F(WindowMixer, WithoutADeviceItRunsSilentAfterOneWarning) {
  engine::LogCapture log;
  EXPECT_FALSE(mixer.open_output("no such sound device"));
  EXPECT_FALSE(mixer.open_output("no such sound device"));
  EXPECT_EQ(log.count(engine::LogLevel::warning), 1);
  source("horn").play();
  world.run_frame(0.02f);
  EXPECT_FALSE(mixer.has_device());
  EXPECT_EQ(mixer.voice_count(), 0);
}

TEST_F(WindowMixer, AnUnknownClipIsReportedOnceAndLeftSilent) {
  ASSERT_TRUE(mixer.open_loopback(44100));
  engine::LogCapture log;
  source("no such clip").play();
  // The source goes on playing through both frames, so a report made on every frame would be
  // counted twice.
  world.run_frame(0.02f);
  world.run_frame(0.02f);
  EXPECT_EQ(log.count_containing("no clip named 'no such clip'"), 1);
  EXPECT_EQ(mixer.voice_count(), 0);
}

}  // namespace
