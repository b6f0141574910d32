// The bus's drive, steering, brake, lamps, ignition and gear buttons.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/bus_driving.h"
#include "game/bus_ignition.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::WheelCollider;
using engine::World;

// Works the pedals, gear and key controls of a bus built in code and reads back wheel torques,
// steering angles and which objects are active. The fixture creates six wheels and thirty lamps in
// a fixed order, and the tests hand them to the components by index, so the name lists and the
// field arrays must keep the same order. Drive and engine parts take their input from virtual axes
// during a frame, while pedal, gear and key methods are called directly and checked at once.
// Several components may hold the same lamp or sound, and the last one to write it wins.
#define LAMP_NAME(lamp) #lamp,
// Expands the same field list as LAMP_NAME, here into member addresses, so entry i of the names
// and entry i of the addresses stand for the same lamp. It relies on a variable called `component`
// at the place of use.
#define LAMP_ADDRESS(lamp) &component.lamp,
// The size must match the field list: more than 30 fields would not compile, and fewer would leave
// empty names at the end.
const std::array<std::string, 30> lamp_names{ENGINE_FOR_EACH(LAMP_NAME, BUS_LAMP_FIELDS)};

// A bus body with six wheel colliders, the lamps and the switched objects; no floor needed.
struct Bus : ::testing::Test {
  World world;
  SceneObject& root = world.create_object("Bus");
  engine::RigidBody& body = root.add_component<engine::RigidBody>();
  std::array<WheelCollider*, 6> wheels{};  // fr fl mr ml br bl
  std::array<SceneObject*, 30> lamps{};

  Bus() {
    // A kinematic body is not moved by gravity or wheel forces, so it hangs in place while the
    // wheel values are read.
    body.is_kinematic = true;
    const char* names[] = {"fr", "fl", "mr", "ml", "br", "bl"};
    for (int i = 0; i < 6; ++i) wheels[i] = &world.create_object(names[i], &root).add_component<WheelCollider>();
    for (int i = 0; i < 30; ++i) {
      lamps[i] = &world.create_object(lamp_names[i], &root);
      // Starts in the state of a released brake: names containing "Glow" are off, the others on.
      // The search is case-sensitive.
      lamps[i]->set_active(lamp_names[i].find("Glow") == std::string::npos);
    }
  }
  Ref<WheelCollider> wheel(int i) { return Ref<WheelCollider>(wheels[i]); }
  // Finds an object by name in the whole world, active or not, and creates it under the bus on
  // first use. Asking twice for a name therefore gives the same object, which is how two
  // components come to share one. A new object starts active.
  SceneObject& object(const std::string& name) {
    for (const auto& o : world.objects())
      if (o->name() == name) return *o;
    return world.create_object(name, &root);
  }
  template <class T>
  void wire_lamps(T& component) {
    Ref<SceneObject>* fields[] = {ENGINE_FOR_EACH(LAMP_ADDRESS, BUS_LAMP_FIELDS)};
    for (int i = 0; i < 30; ++i) *fields[i] = Ref<SceneObject>(lamps[i]);
  }
  // Counts the "Glow" lamps that are on: 15 when the set is fully lit, less when a switch stopped
  // partway.
  int glowing() const {
    int n = 0;
    for (int i = 0; i < 30; ++i) n += lamp_names[i].find("Glow") != std::string::npos && lamps[i]->active_self();
    return n;
  }
  // The counterpart of glowing(): counts the lamps without "Glow" in their name that are switched
  // on, so it is 15 with the brake released and 0 with it pressed.
  int unlit() const {
    int n = 0;
    for (int i = 0; i < 30; ++i) n += lamp_names[i].find("Glow") == std::string::npos && lamps[i]->active_self();
    return n;
  }
  // Adds a pedal wired to all wheels and lamps. The address list follows the order of `wheels`,
  // and the sound is switched off so that a press has something to change.
  Brakecode& brake_pedal() {
    auto& b = root.add_component<Brakecode>();
    Ref<WheelCollider>* fields[] = {&b.fr, &b.fl, &b.mr, &b.ml, &b.br, &b.bl};
    for (int i = 0; i < 6; ++i) *fields[i] = wheel(i);
    b.brekesound = Ref<SceneObject>(object("brake sound"));
    b.brekesound->set_active(false);
    wire_lamps(b);
    b.brack = 6000;
    return b;
  }
};

// The first five values are the input, the last three the expected result: torque is vertical ×
// busspeed, and each steering angle is horizontal × its own force.
struct DriveCase {
  float vertical, horizontal, busspeed, steerforce, backsteerforce;
  float middle_torque, front_angle, back_angle;
};

class BusDrive : public Bus, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(BusDrive, TorqueAndSteeringFollowTheAxesEveryTick) {
  const DriveCase c = GetParam();
  auto& engine_part = root.add_component<Busengine>();
  engine_part.busspeed = c.busspeed;
  engine_part.MR = wheel(2);
  engine_part.ML = wheel(3);
  auto& drive = root.add_component<Drive>();
  drive.steerforce = c.steerforce;
  drive.backsteerforce = c.backsteerforce;
  drive.FR = wheel(0);
  drive.FL = wheel(1);
  drive.BR = wheel(4);
  drive.BL = wheel(5);
  wheels[0]->motor_torque = 123;  // front wheels never get torque written

  // Both axes are set under the number 1, the same one release_all_virtual takes below to let go
  // of them together.
  world.input().set_virtual_axis("Vertical", 1, c.vertical);
  world.input().set_virtual_axis("Horizontal", 1, c.horizontal);
  world.run_frame(0.02f);
  EXPECT_FLOAT_EQ(wheels[2]->motor_torque, c.middle_torque);
  EXPECT_FLOAT_EQ(wheels[3]->motor_torque, c.middle_torque);
  EXPECT_FLOAT_EQ(wheels[0]->motor_torque, 123);
  EXPECT_FLOAT_EQ(wheels[0]->steer_angle, c.front_angle);
  EXPECT_FLOAT_EQ(wheels[1]->steer_angle, c.front_angle);
  EXPECT_FLOAT_EQ(wheels[4]->steer_angle, c.back_angle);
  EXPECT_FLOAT_EQ(wheels[5]->steer_angle, c.back_angle);

  world.input().release_all_virtual(1);  // controls let go: back to 0 in the next tick
  world.run_frame(0.02f);
  EXPECT_FLOAT_EQ(wheels[2]->motor_torque, 0.0f);
  EXPECT_FLOAT_EQ(wheels[0]->steer_angle, 0.0f);
  EXPECT_FLOAT_EQ(wheels[4]->steer_angle, 0.0f);
}

// The second row drives backwards with half steering to the left: -1 × 3300 = -3300, -0.5 × 30 =
// -15 in front and -0.5 × -8 = 4 at the back. A back force of opposite sign turns the rear wheels
// against the front ones.
INSTANTIATE_TEST_SUITE_P(Table, BusDrive,
                         ::testing::Values(DriveCase{1, 1, 3300, 30, -8, 3300, 30, -8},
                                           DriveCase{-1, -0.5f, 3300, 30, -8, -3300, -15, 4},
                                           DriveCase{0, 1, 3300, 30, 0, 0, 30, 0},
                                           DriveCase{0.5f, 1, 3300, 0, 0, 1650, 0, 0}));

TEST_F(Bus, AMissingWheelEndsTheSteeringAtThatStep) {
  engine::LogCapture captured;
  auto& drive = root.add_component<Drive>();
  drive.steerforce = 30;
  drive.backsteerforce = -8;
  drive.FL = wheel(1);
  drive.BR = wheel(4);
  drive.BL = wheel(5);
  world.input().set_virtual_axis("Horizontal", 1, 1);
  world.run_frame(0.02f);  // FR missing: nothing steers
  EXPECT_FLOAT_EQ(wheels[1]->steer_angle, 0);
  EXPECT_EQ(captured.count_containing("null reference: WheelCollider in Drive.tick"), 1);

  // With FR back and BR gone, the wheels written before BR get 1 × 30 = 30. BL has its wheel but
  // comes after BR, so it keeps its 0.
  drive.FR = wheel(0);
  drive.BR.reset();  // BR missing: the front steers, the back does not
  world.run_frame(0.02f);
  EXPECT_FLOAT_EQ(wheels[0]->steer_angle, 30);
  EXPECT_FLOAT_EQ(wheels[1]->steer_angle, 30);
  EXPECT_FLOAT_EQ(wheels[5]->steer_angle, 0);
}

TEST_F(Bus, BrakePedalBrakesAllSixWheelsWithTheDriveStillApplied) {
  Brakecode& pedal = brake_pedal();
  // Set by hand, as this test has no engine part; the pedal must leave it alone.
  wheels[2]->motor_torque = 3300;
  pedal.Pressed();
  for (WheelCollider* w : wheels) EXPECT_FLOAT_EQ(w->brake_torque, 6000);
  EXPECT_FLOAT_EQ(wheels[2]->motor_torque, 3300);
  EXPECT_TRUE(pedal.brekesound->active_self());
  EXPECT_EQ(glowing(), 15);
  EXPECT_EQ(unlit(), 0);

  pedal.NotPressed();
  for (WheelCollider* w : wheels) EXPECT_EQ(w->brake_torque, 0.0f);
  EXPECT_FALSE(pedal.brekesound->active_self());
  EXPECT_EQ(glowing(), 0);
  EXPECT_EQ(unlit(), 15);
}

TEST_F(Bus, AMissingLampLeavesTheLampsBeforeItSwitched) {
  engine::LogCapture captured;
  Brakecode& pedal = brake_pedal();
  pedal.BenzzkalladaGlow.reset();  // first glowing lamp of the second model
  // Called by name so that the missing reference ends the method with a false result and a log
  // entry.
  EXPECT_FALSE(pedal.call_method("Pressed"));
  EXPECT_EQ(captured.count_containing("null reference: SceneObject in Brakecode.Pressed"), 1);
  for (WheelCollider* w : wheels) EXPECT_FLOAT_EQ(w->brake_torque, 6000);
  // Each of the three models has five glowing and five unlit lamps. Only the first model was
  // switched, which leaves 5 glowing and 15 - 5 = 10 unlit ones on.
  EXPECT_EQ(glowing(), 5);   // vallvo's glowing lamps went on...
  EXPECT_EQ(unlit(), 10);    // ...and its unlit ones off; Benzz and Scanaya untouched
  EXPECT_FALSE(lamps[0]->active_self());
  EXPECT_TRUE(lamps[10]->active_self());
}

TEST_F(Bus, ReleasingTheBrakeInReverseDarkensTheLampsUntilTheNextReverseRelease) {
  Brakecode& pedal = brake_pedal();
  auto& reverse = root.add_component<cambuttonchange>();
  reverse.forward = Ref<SceneObject>(object("forward"));
  reverse.backword = Ref<SceneObject>(object("backword"));
  reverse.Drivefenablebutton = Ref<SceneObject>(object("D engaged"));
  reverse.Driverenablebutton = Ref<SceneObject>(object("R engaged"));
  // The reverse control gets the same lamp objects as the pedal, so each of the two overwrites
  // what the other has set.
  wire_lamps(reverse);

  reverse.Pressed();
  reverse.notpressed();
  EXPECT_FALSE(reverse.forward->active_self());
  EXPECT_TRUE(reverse.backword->active_self());
  EXPECT_TRUE(reverse.Driverenablebutton->active_self());
  EXPECT_FALSE(reverse.Drivefenablebutton->active_self());
  EXPECT_EQ(glowing(), 15);
  pedal.Pressed();
  // The pedal knows nothing of the gear: its release puts all 15 lamps out although reverse is
  // still engaged.
  pedal.NotPressed();
  EXPECT_EQ(glowing(), 0);
  reverse.notpressed();
  EXPECT_EQ(glowing(), 15);
}

TEST_F(Bus, KeyOnShowsTheKeyImagesOnlyOnRelease) {
  auto& key_on = root.add_component<buson>();
  auto& key_off = root.add_component<busoff>();
  const char* names[] = {"forward", "backword", "frontgare", "backgare", "dumyrace", "dumygarebox",
                         "keyon", "keyoff", "engine sound"};
  // Both address lists follow the order of `names`. The sound field is spelled differently in the
  // two components but receives the same object.
  Ref<SceneObject>* on_fields[] = {&key_on.forward, &key_on.backword, &key_on.frontgare,
                                   &key_on.backgare, &key_on.dumyrace, &key_on.dumygarebox,
                                   &key_on.keyon, &key_on.keyoff, &key_on.busnormalsound};
  Ref<SceneObject>* off_fields[] = {&key_off.forward, &key_off.backword, &key_off.frontgare,
                                    &key_off.backgare, &key_off.dumyrace, &key_off.dumygarebox,
                                    &key_off.keyon, &key_off.keyoff, &key_off.busnotmalsound};
  for (int i = 0; i < 9; ++i) *on_fields[i] = *off_fields[i] = Ref<SceneObject>(object(names[i]));

  // Objects made by object() start active, so the key is turned off first; otherwise the checks
  // after key_on.Pressed() would partly hold without it doing anything.
  key_off.Pressed();
  key_on.Pressed();  // held, not yet released
  EXPECT_TRUE(object("forward").active_self());
  EXPECT_TRUE(object("engine sound").active_self());
  EXPECT_TRUE(object("dumyrace").active_self());
  EXPECT_TRUE(object("keyoff").active_self());
  EXPECT_FALSE(object("keyon").active_self());
  key_on.NotPressed();
  EXPECT_FALSE(object("dumyrace").active_self());
  EXPECT_FALSE(object("dumygarebox").active_self());
  EXPECT_TRUE(object("keyon").active_self());
  EXPECT_FALSE(object("keyoff").active_self());
}

TEST_F(Bus, CentreOfMassIsSetOnceBeforeTheFirstFrame) {
  auto& com = root.add_component<Centerofmass>();
  com.com = {0, 1, -0.8f};
  world.run_frame(0.02f);
  // The test never sets `rb`; the component found the body on its own object.
  EXPECT_EQ(com.rb.get(), &body);
  EXPECT_NEAR(body.center_of_mass().z, -0.8f, 1e-5);
  // A later change of the field must not reach the body, which shows that the value is applied
  // once and not every frame.
  com.com = {0, 0, 0};
  world.run_frame(0.02f);
  EXPECT_NEAR(body.center_of_mass().z, -0.8f, 1e-5);
}

}  // namespace
