// A whole visit through the real content, pressing buttons by name as a player would: main menu,
// level selection, level A's bus and livery choice, start, a short drive, the failure panel and
// Retry, which brings the level back as authored.
#include "engine/ads/ad_system.h"
#include "engine/ads/local_ad_provider.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/contacts.h"
#include "engine/render/camera.h"
#include "engine/scene/build_settings.h"
#include "engine/ui/ui_system.h"
#include "game/adverts.h"
#include "game/missions.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <memory>
#include <string>

namespace {

using engine::LogCapture;
using engine::SceneObject;
using engine::World;

struct Flow : ::testing::Test {
  World world;
  LogCapture log;

  Flow() {
    engine::install_scene_loader(world, BUSGAME_SOURCE_DIR "/content");
    // Adverts load in half a second and never fail, so the flow is the same on every run.
    world.service<engine::AdSystem>().install(
        std::make_unique<engine::LocalAdProvider>(engine::LocalAdSettings{"test", 0.5f, 0.0f}));
  }
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world.run_frame(dt);
  }
  void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // A tap, then two frames: the UI step sees it, and a scene it asks for is loaded.
  void tap(const std::string& button) {
    world.service<engine::UiSystem>().click(button);
    frames(2);
  }
  // Any object of that name, live or dormant; with `parent`, only under an object of that name.
  SceneObject* named(const std::string& name, const std::string& parent = {}) const {
    for (const auto& o : world.objects())
      if (o->name() == name && (parent.empty() || (o->parent() && o->parent()->name() == parent))) return o.get();
    return nullptr;
  }
  bool live(const std::string& name, const std::string& parent = {}) const {
    SceneObject* o = named(name, parent);
    return o && o->live();
  }
};

TEST_F(Flow, MenuToLevelAndBackThroughRetry) {
  world.load_now(0);
  frames(1);
  EXPECT_TRUE(live("PlayButton"));
  EXPECT_FALSE(live("LevelAButton"));

  tap("PlayButton");
  ASSERT_EQ(world.build_index(), 1);
  EXPECT_TRUE(live("LevelAButton"));
  EXPECT_TRUE(live("LevelZButton"));

  tap("LevelAButton");
  ASSERT_EQ(world.build_index(), 2);
  // The selection phase: selection canvas and camera live, driving canvas and main camera dormant.
  EXPECT_TRUE(live("UI_Selection"));
  EXPECT_TRUE(live("SelectionCamera"));
  EXPECT_FALSE(live("UI_Driving"));
  EXPECT_FALSE(live("MainCameraRig"));
  EXPECT_TRUE(live("vallvo", "PlayerBus"));

  tap("ScanayaButton");
  tap("SSRButton");
  EXPECT_TRUE(live("Scanaya", "PlayerBus"));
  EXPECT_FALSE(live("vallvo", "PlayerBus"));
  EXPECT_TRUE(live("ssr", "Scanaya"));
  EXPECT_FALSE(live("kallada", "Scanaya"));
  EXPECT_TRUE(live("scanayadummy"));
  EXPECT_TRUE(live("SSRscanayadummy"));
  EXPECT_FALSE(live("kalladascanayadummy"));

  seconds(1.0f);  // the start button's advert has loaded
  tap("StartButton");
  EXPECT_EQ(log.count_containing("advert: impression test-interstitial-start"), 1);
  EXPECT_TRUE(live("UI_Driving"));
  EXPECT_TRUE(live("MainCameraRig"));
  EXPECT_FALSE(live("UI_Selection"));
  EXPECT_FALSE(live("SelectionCamera"));

  // Key on, gear D, two seconds on the accelerator.
  SceneObject* bus = world.find_with_tag("Player");
  ASSERT_NE(bus, nullptr);
  const glm::vec3 start = bus->transform().position();
  tap("KeyOnButton");
  tap("GearDButton");
  world.service<engine::UiSystem>().press("AcceleratorPedal");
  seconds(2.0f);
  world.service<engine::UiSystem>().release("AcceleratorPedal");
  frames(1);
  EXPECT_GT(glm::length(bus->transform().position() - start), 1.0f);

  // The bus touches a traffic car: the failure panel replaces the driving canvas.
  SceneObject* car = world.find_with_tag("AIVehicle");
  ASSERT_NE(car, nullptr);
  auto* collider = car->get_component<engine::Collider>();
  ASSERT_NE(collider, nullptr);
  bus->get_component<twosceneload>()->on_collision_enter(engine::Collision{collider, nullptr, car, {}, {}});
  EXPECT_TRUE(live("FailPanel"));
  EXPECT_FALSE(live("UI_Driving"));

  world.service<engine::UiSystem>().click("RetryButton");
  frames(1);
  EXPECT_EQ(log.count_containing("advert: impression test-interstitial-end-of-level"), 1);
  EXPECT_EQ(world.pending_load(), 2);
  frames(1);

  // Level A again as authored: selection phase, vallvo in kallada, and a fresh advert request.
  ASSERT_EQ(world.build_index(), 2);
  EXPECT_TRUE(live("UI_Selection"));
  EXPECT_FALSE(live("UI_Driving"));
  EXPECT_TRUE(live("vallvo", "PlayerBus"));
  EXPECT_FALSE(live("Scanaya", "PlayerBus"));
  EXPECT_TRUE(live("kallada", "vallvo"));
  EXPECT_FALSE(live("FailPanel"));
  seconds(1.0f);
  auto* start_button = world.find_component<StartButton>();
  ASSERT_NE(start_button, nullptr);
  EXPECT_TRUE(start_button->interstitialAd);
  EXPECT_TRUE(world.find_component<Retryad>()->interstitialAd);
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(Flow, EveryBuildIndexLoadsWithACameraAndAWayOn) {
  for (int index = 0; index <= 28; ++index) {
    world.load_now(index);
    frames(1);
    EXPECT_NE(world.find_component<engine::Camera>(), nullptr) << "build index " << index;
    const bool way_on = live("PlayButton") || live("BackButton") || live("MenuButton") || live("StartButton");
    EXPECT_TRUE(way_on) << "build index " << index;
  }
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

}  // namespace
