// Interstitial adverts of the start button and the outcome panels: shown only when loaded, never
// waited for, and never in the way of the button's own work.
#include "engine/ads/ad_system.h"
#include "engine/ads/local_ad_provider.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/adverts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::LogCapture;
using engine::Ref;
using engine::SceneObject;
using engine::World;

// Runs the start button and the end-of-level buttons in a real World and reads the outcome from
// which objects are active, from the pending scene load and from the captured log. Each test
// installs a provider first, then adds its component and lets frames pass, so the time run before
// the press decides whether the one-second load is done, still pending or failed. The press then
// has to do its own work in every one of these cases, while the impression count tells whether an
// advert was shown.
struct Adverts : ::testing::Test {
  World world;
  SceneObject& main_camera = world.create_object("MainCameraRig");
  SceneObject& driving = world.create_object("UI_Driving");
  SceneObject& selection = world.create_object("UI_Selection");
  SceneObject& selection_camera = world.create_object("SelectionCamera");
  SceneObject& start_object = world.create_object("StartButton", &selection);
  engine::Button& start_button = start_object.add_component<engine::Button>();
  StartButton* start = nullptr;
  LogCapture log;

  // Loads take one second; `failure_rate` 1 makes every load fail.
  void use_provider(float failure_rate) {
    world.service<engine::AdSystem>().install(
        std::make_unique<engine::LocalAdProvider>(engine::LocalAdSettings{"app", 1.0f, failure_rate}));
  }
  // Switches both driving objects off first, so driving_phase() can become true only through the
  // button's own work.
  void add_start_button() {
    main_camera.set_active(false);
    driving.set_active(false);
    start = &start_object.add_component<StartButton>();
    start->adUnitId = "start-unit";
    start->Maincamera = Ref<SceneObject>(main_camera);
    start->drivecanvas = Ref<SceneObject>(driving);
    start->selectoncanvas = Ref<SceneObject>(selection);
    start->selectioncamera = Ref<SceneObject>(selection_camera);
    start_button.on_click.push_back({Ref<engine::Component>(*start), "onstartpressed"});
  }
  void run_seconds(float seconds) {
    // The small margin absorbs rounding in the summed 0.1 steps; without it a sum just short of
    // the target would add a frame. For 1.2 seconds the loop runs 12 frames.
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) world.run_frame(0.1f);
  }
  void click_start() {
    world.service<engine::UiSystem>().click("StartButton");
    // This frame adds only 0.02 s, so a click at 0.5 s still comes well before the load is done.
    world.run_frame(0.02f);
  }
  bool driving_phase() const {
    return main_camera.active_self() && driving.active_self() && !selection.active_self() &&
           !selection_camera.active_self();
  }
};

TEST_F(Adverts, StartShowsTheLoadedAdvertAfterSwitchingToDriving) {
  use_provider(0.0f);
  add_start_button();
  run_seconds(1.2f);
  ASSERT_TRUE(start->interstitialAd);
  click_start();
  EXPECT_TRUE(driving_phase());
  EXPECT_EQ(log.count_containing("advert: impression start-unit"), 1);
}

TEST_F(Adverts, StartBeforeTheLoadDrivesWithoutAdvertAndTheLateAdvertIsNeverShown) {
  use_provider(0.0f);
  add_start_button();
  // Half of the load time: the click at 0.5 s finds no advert, and the further second carries the
  // clock past the load.
  run_seconds(0.5f);
  click_start();
  EXPECT_TRUE(driving_phase());
  run_seconds(1.0f);
  EXPECT_TRUE(start->interstitialAd);  // it did load
  click_start();                       // the button went dormant with its canvas
  EXPECT_EQ(log.count_containing("impression"), 0);
}

TEST_F(Adverts, AFailedLoadLeavesTheHandleEmptyAndStartStillDrives) {
  use_provider(1.0f);
  add_start_button();
  run_seconds(1.2f);
  EXPECT_FALSE(start->interstitialAd);
  click_start();
  EXPECT_TRUE(driving_phase());
  EXPECT_EQ(log.count_containing("impression"), 0);
}

TEST_F(Adverts, AMissingCanvasEndsStartAtThatStepWithNoAdvert) {
  use_provider(0.0f);
  add_start_button();
  run_seconds(1.2f);
  selection.set_active(true);
  // Empties only the component's own handle; the selection object itself lives on in the world.
  start->selectoncanvas.reset();
  start->call_method("onstartpressed");
  EXPECT_TRUE(main_camera.active_self());
  EXPECT_TRUE(driving.active_self());
  EXPECT_TRUE(selection_camera.active_self());  // the step after the missing one
  EXPECT_EQ(log.count_containing("null reference"), 1);
  EXPECT_EQ(log.count_containing("impression"), 0);
}

TEST_F(Adverts, ALoadThatArrivesAfterItsComponentIsGoneIsDropped) {
  use_provider(0.0f);
  add_start_button();
  world.run_frame(0.1f);  // the request goes out
  // The load is still on its way here. The 1.5 s that follow pass the moment it arrives, so a
  // callback into the destroyed component would have its chance to log an error.
  world.destroy(*start);
  run_seconds(1.5f);
  EXPECT_EQ(log.count(engine::LogLevel::error), 0);
}

TEST_F(Adverts, EndOfLevelButtonsShowTheAdvertAndRequestTheirSceneInTheSameCall) {
  use_provider(0.0f);
  auto& retry = world.create_object("UI_Panels").add_component<Retryad>();
  retry.adUnitId = "end-unit";
  run_seconds(1.2f);
  ASSERT_TRUE(retry.interstitialAd);
  retry.call_method("Home");
  EXPECT_EQ(log.count_containing("advert: impression end-unit"), 1);
  // No frame runs between the two calls, so the request can be read before it is carried out: 0
  // after Home, then 2 once Retry has replaced it.
  EXPECT_EQ(world.pending_load(), 0);
  // A second button in the same frame: the service declines the shown advert, the load goes on.
  retry.call_method("Retry");
  EXPECT_EQ(log.count_containing("impression"), 1);
  EXPECT_EQ(world.pending_load(), 2);
  EXPECT_EQ(log.count(engine::LogLevel::warning), 0);
}

}  // namespace
