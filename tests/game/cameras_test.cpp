// The bus cameras: the camera button cycle, the chase camera (yaw flip when backing up, shortest
// turn, field of view with speed), the followers and the orbit rotation buttons.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/bus_cameras.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using engine::Ref;
using engine::RigidBody;
using engine::SceneObject;
using engine::World;

// Checks the camera scripts by running frames of exactly one physics step, so each expected angle,
// height and field of view can be worked out by hand from a single update. The button tests go
// through the UiSystem and look at which cameras and buttons are live afterwards. The chase tests
// place a gliding bus, give it a speed along its own axis and read the rig and the main camera
// after the step. The follower and orbit tests do the same with targets that are moved by hand or
// with a rig that turns while a button is held.
constexpr float step = engine::Time::fixed_step;

// Angles equal up to whole turns (and a hundredth of a degree).
testing::AssertionResult same_angle(float a, float b) {
  // The signed shorter way between the two angles, so -60 and 300 count as equal. A failure
  // reports both values and their difference.
  const float d = engine::delta_angle(a, b);
  if (std::abs(d) < 0.01f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << a << " and " << b << " differ by " << d;
}

TEST(CameraButton, CyclesMainDriverOrbitAndBack) {
  World world;
  // Entries 0 to 2 are the cameras, 3 to 5 the buttons that leave them, 6 and 7 the rotation
  // buttons of the orbit view. The index is used throughout the test, and from 3 on the objects go
  // under the canvas.
  const char* names[8] = {"MainCameraRig",   "DriverCam",      "OrbitRig",      "CamMainButton",
                          "CamDriverButton", "CamOrbitButton", "RotateButton1", "RotateButton2"};
  std::array<SceneObject*, 8> o{};
  SceneObject& canvas = world.create_object("UI_Driving");
  for (int i = 0; i < 8; ++i) o[i] = &world.create_object(names[i], i >= 3 ? &canvas : nullptr);
  // Starts in the main view: its camera and its button are live, everything else is off.
  const bool start[8] = {true, false, false, true, false, false, false, false};
  for (int i = 0; i < 8; ++i) o[i]->set_active(start[i]);

  // Each camera button carries the switch that leaves its set-up.
  auto wire = [&](CameraSwitch& s) {
    // The addresses must keep the order of `names`, since object i is assigned to field i.
    Ref<SceneObject>* fields[8] = {&s.MainCamera,     &s.drivercam,      &s.orbitcam,   &s.maincambutton,
                                   &s.drivecambutton, &s.orbitcambutton, &s.rotbutton1, &s.rotbutton2};
    for (int i = 0; i < 8; ++i) *fields[i] = Ref<SceneObject>(o[i]);
  };
  // Puts the switch and the button on the same object, so a press also hides the button that took
  // it.
  auto add = [&](int button, CameraSwitch& s) {
    wire(s);
    auto& b = o[button]->add_component<engine::Button>();
    b.on_press.push_back({Ref<engine::Component>(s), "Pressed"});
  };
  add(3, o[3]->add_component<camonoffmain>());
  add(4, o[4]->add_component<camonoffdrive>());
  add(5, o[5]->add_component<camonofforbit>());

  // Each row gives the button to press and the live state of all eight objects afterwards. The
  // order matters: the driver button is live only because the main button was pressed before it,
  // and so on round the cycle. Only the orbit view shows the two rotation buttons.
  const struct {
    const char* press;
    bool live[8];
  } steps[] = {{"CamMainButton", {false, true, false, false, true, false, false, false}},
               {"CamDriverButton", {false, false, true, false, false, true, true, true}},
               {"CamOrbitButton", {true, false, false, true, false, false, false, false}}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.press);
    world.service<engine::UiSystem>().press(s.press);
    world.run_frame(step);
    // By now the press has switched this button off; its release must not change the set-up again.
    world.service<engine::UiSystem>().release(s.press);
    world.run_frame(step);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o[i]->active_self(), s.live[i]) << names[i];
  }
}

TEST(CameraButton, AMissingReferenceStopsTheSwitchThere) {
  World world;
  engine::LogCapture log;
  auto& s = world.create_object("CamMainButton").add_component<camonoffmain>();
  SceneObject& main_rig = world.create_object("MainCameraRig");
  SceneObject& driver = world.create_object("DriverCam");
  driver.set_active(false);
  s.MainCamera = Ref<SceneObject>(main_rig);
  s.drivercam = Ref<SceneObject>(driver);
  // The switch handles the main camera and the driver camera before it gets to the missing orbit
  // camera, so those two changes stay.
  s.call_method("Pressed");  // orbitcam is missing
  EXPECT_FALSE(main_rig.active_self());
  EXPECT_TRUE(driver.active_self());
  EXPECT_EQ(log.count_containing("null reference: SceneObject in camonoffmain.Pressed"), 1);
}

// A bus body gliding without gravity or drag, and a chase rig with the main camera on it.
struct Chase : ::testing::Test {
  World world;
  SceneObject& bus = world.create_object("PlayerBus");
  RigidBody& body = bus.add_component<RigidBody>();
  SceneObject& rig = world.create_object("MainCameraRig");
  engine::Camera& camera = rig.add_component<engine::Camera>();

  Chase() {
    bus.add_component<engine::BoxCollider>().size = {2.5f, 2.6f, 12};
    // Without gravity the body keeps the velocity that drive() gave it through the step, so the
    // speed the camera reads is the one in the test.
    body.use_gravity = false;
    body.mass = 10000;
  }
  // With both dampings at their default of 0 the rig neither turns nor rises, which leaves the
  // wanted yaw and the field of view to be checked alone. A damping is multiplied by the 0.02 s
  // step, so 25 closes half of the gap and 50 all of it.
  template <class T>
  T& chase(float rotation_damping = 0, float height_damping = 0) {
    T& c = rig.add_component<T>();
    c.car = Ref<engine::Transform>(bus.transform());
    c.distance = 14;
    c.height = 5;
    c.rotationDamping = rotation_damping;
    c.heightDamping = height_damping;
    c.zoomRation = 25;
    c.defaultFOV = 60;
    return c;
  }
  // Moves the bus along its own forward axis at `speed` (negative: backing up).
  void drive(float yaw, float speed) {
    bus.transform().set_euler_angles({0, yaw, 0});
    // Velocity is in world space, so the forward speed is turned by the same yaw as the bus: at
    // yaw 90 a positive speed moves it along +X.
    body.set_velocity(engine::from_euler({0, yaw, 0}) * glm::vec3(0, 0, speed));
  }
};

struct FlipCase {
  bool first_person;
  float speed;
  bool flipped;
};

class ChaseFlip : public Chase, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(ChaseFlip, YawTurnsRoundOnlyWhenBackingUpFasterThanTheThreshold) {
  const FlipCase c = GetParam();
  // The casts give both branches one common type, as the two cameras differ in class but share the
  // checked field.
  ChaseCamera& cam = c.first_person ? static_cast<ChaseCamera&>(chase<firstpersoncamgowithbus>())
                                    : static_cast<ChaseCamera&>(chase<camgowithbus>());
  drive(250, c.speed);
  world.run_frame(step);
  // Backing up adds half a turn to the bus yaw: 250 + 180 = 430.
  EXPECT_NEAR(cam.rotation_vector, c.flipped ? 430.0f : 250.0f, 1e-3f);  // not wrapped
}

// The two cameras turn round at different speeds. At -0.3 the plain chase camera flips and the
// first-person one does not; at -1.0 the first-person one flips too. At -0.005 neither does, so a
// bus that is almost standing still does not make the view jump.
INSTANTIATE_TEST_SUITE_P(Table, ChaseFlip,
                         ::testing::Values(FlipCase{false, -0.3f, true}, FlipCase{true, -0.3f, false},
                                           FlipCase{false, -0.005f, false}, FlipCase{true, -0.005f, false},
                                           FlipCase{true, -1.0f, true}, FlipCase{false, 5.0f, false}));

// The camera starts at camera_yaw and takes one step towards the bus yaw, or towards the opposite
// direction when backing.
struct TurnCase {
  float bus_yaw, camera_yaw;
  bool backing;
  float damping;  // rotationDamping; × 0.02 s gives the step's share
  float expected_yaw;
};

class ChaseTurn : public Chase, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ChaseTurn, TurnsTheShorterWayAtTheDampedRate) {
  const TurnCase c = GetParam();
  chase<camgowithbus>(c.damping);
  rig.transform().set_euler_angles({0, c.camera_yaw, 0});
  // -2 is fast enough to make this camera turn round; 0 leaves it looking along the bus.
  drive(c.bus_yaw, c.backing ? -2.0f : 0.0f);
  world.run_frame(step);
  EXPECT_TRUE(same_angle(rig.transform().euler_angles().y, c.expected_yaw));
}

// In the backing row the wanted yaw is 355 + 180 = 535, the same direction as 175, which is 170°
// from 5; half of that is 85, giving 90. In the last row the way from 10 to 200 is shorter
// backwards, so half of -170 gives 10 - 85 = -75, or 285.
INSTANTIATE_TEST_SUITE_P(Table, ChaseTurn,
                         ::testing::Values(TurnCase{355, 5, false, 25, 0},  // 350° away: 10° the other way, half of it
                                           TurnCase{355, 5, false, 50, 355},   // a share of 1 arrives at once
                                           TurnCase{355, 5, false, 500, 355},  // and never overshoots
                                           TurnCase{355, 5, false, 0, 5},      // no damping: never turns
                                           TurnCase{90, 0, false, 25, 45},
                                           TurnCase{355, 5, true, 25, 90},       // backing: 535 is 170° away
                                           TurnCase{200, 10, false, 25, 285}));  // 190° away: 170° the other way

TEST_F(Chase, SitsBehindTheBusAtItsDampedHeightLookingAtIt) {
  // 50 × 0.02 = 1 lets the yaw arrive at once, so the rig stands exactly behind the bus; 25 × 0.02
  // = 0.5 takes the height only halfway.
  chase<camgowithbus>(50, 25);
  bus.transform().set_position({10, 1, 20});
  drive(90, 0);  // facing +X
  world.run_frame(step);
  const glm::vec3 p = rig.transform().position();
  // Facing +X, the bus has its rear towards -X, so the distance of 14 comes off x and z stays the
  // same.
  EXPECT_NEAR(p.x, 10 - 14, 1e-3f);
  EXPECT_NEAR(p.z, 20, 1e-3f);
  EXPECT_NEAR(p.y, 3.0f, 1e-3f);  // halfway from 0 to 1 + 5
  // The dot product of two unit vectors is 1 only when they point the same way, so this checks
  // that the rig looks straight at the bus.
  const glm::vec3 to_bus = glm::normalize(glm::vec3(10, 1, 20) - p);
  EXPECT_NEAR(glm::dot(rig.transform().forward(), to_bus), 1.0f, 1e-5f);
}

TEST_F(Chase, FieldOfViewFollowsTheSpeedWithoutMemory) {
  chase<camgowithbus>();
  drive(0, 20);
  world.run_frame(step);
  EXPECT_NEAR(camera.field_of_view, 60 + 20 * 25 * step, 1e-3f);  // 70
  // At a standstill the value is back at the default after one step: it is worked out afresh from
  // the speed and not added to the last one.
  drive(0, 0);
  world.run_frame(step);
  EXPECT_FLOAT_EQ(camera.field_of_view, 60);
}

TEST_F(Chase, TheFieldOfViewGoesToTheMainCameraWhereverItIs) {
  chase<camgowithbus>();
  // With this camera no longer main, the one on the driver object takes the role. It gets 60 + 10
  // × 25 × 0.02 = 65 although the chase script sits on another object.
  camera.is_main = false;
  auto& driver_view = world.create_object("DriverCam").add_component<engine::Camera>();
  drive(0, 10);
  world.run_frame(step);
  EXPECT_FLOAT_EQ(camera.field_of_view, 60);  // untouched: not the main camera
  EXPECT_NEAR(driver_view.field_of_view, 65, 1e-3f);
}

TEST_F(Chase, AMissingBodyWritesNothingAndAMissingMainCameraOnlyTheFieldOfView) {
  engine::LogCapture log;
  camgowithbus& cam = chase<camgowithbus>();
  // 7 and 33 are values the script would not produce here, so any write to either field would
  // show.
  cam.rotation_vector = 7;
  camera.field_of_view = 33;
  SceneObject& shell = world.create_object("BusWithoutBody");
  cam.car = Ref<engine::Transform>(shell.transform());  // no body found: nothing is written
  world.run_frame(step);
  EXPECT_FLOAT_EQ(cam.rotation_vector, 7);
  EXPECT_FLOAT_EQ(camera.field_of_view, 33);
  EXPECT_EQ(log.count_containing("null reference: RigidBody in camgowithbus.fixed_tick"), 1);

  cam.car = Ref<engine::Transform>(bus.transform());
  drive(40, -3);
  camera.set_enabled(false);  // no main camera: the yaw is written, the field of view is not
  world.run_frame(step);
  // The yaw is written before the main camera is looked up, so it still becomes 40 + 180 = 220
  // while the field of view stays at 33.
  EXPECT_NEAR(cam.rotation_vector, 220, 1e-3f);
  EXPECT_FLOAT_EQ(camera.field_of_view, 33);
  EXPECT_EQ(log.count_containing("null reference: Camera in camgowithbus.fixed_tick"), 1);
}

TEST(Followers, RigidChaseAndPivotJumpToTheTarget) {
  World world;
  SceneObject& bus = world.create_object("PlayerBus");
  bus.transform().set_position({3, 1, 4});
  // Turned by 180 the bus faces -Z, so behind it is +Z: the rigid camera ends up at z = 4 + 6 =
  // 10.
  bus.transform().set_euler_angles({0, 180, 0});
  auto& rigid = world.create_object("RigidCam").add_component<firstpersoncamtwo>();
  rigid.target = Ref<engine::Transform>(bus.transform());
  rigid.distance = 6;
  SceneObject& pivot = world.create_object("OrbitRig");
  SceneObject& lens = world.create_object("OrbitCamera", &pivot);
  // The lens is a child of the pivot and keeps this offset. Moving the pivot to the bus carries
  // the lens along, and the script then only has to aim it.
  lens.transform().set_local_position({0, 6, -16});
  auto& orbit = lens.add_component<busdrivercam>();
  orbit.cameraOrbit = Ref<engine::Transform>(pivot.transform());
  orbit.target = Ref<engine::Transform>(bus.transform());

  world.run_frame(step);
  EXPECT_NEAR(glm::distance(rigid.transform().position(), glm::vec3(3, 1, 10)), 0.0f, 1e-4f);  // behind, same height
  EXPECT_NEAR(glm::dot(rigid.transform().forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(pivot.transform().position(), glm::vec3(3, 1, 4)), 0.0f, 1e-4f);
  const glm::vec3 to_bus = glm::normalize(glm::vec3(3, 1, 4) - lens.transform().position());
  EXPECT_NEAR(glm::dot(lens.transform().forward(), to_bus), 1.0f, 1e-5f);
}

TEST(Followers, DelayedFollowTrailsByExactlyOnePhysicsStep) {
  World world;
  SceneObject& target = world.create_object("PlayerBus");
  SceneObject& follower = world.create_object("Follower");
  // A height the target never has, so the first check can tell the follower's own start position
  // from the target's.
  follower.transform().set_position({0, 9, 0});
  auto& follow = follower.add_component<camfallowposition>();
  follow.target = Ref<SceneObject>(target);

  // In every step the follower moves to the position it stored in the step before and then stores
  // the target's current one. The first step therefore only puts it back at its own start, and the
  // second brings it to x = 1 while the target is already at 2.
  target.transform().set_position({1, 0, 0});
  world.run_frame(step);  // takes its own start position first
  EXPECT_EQ(follower.transform().position(), glm::vec3(0, 9, 0));
  target.transform().set_position({2, 0, 0});
  world.run_frame(step);
  EXPECT_EQ(follower.transform().position(), glm::vec3(1, 0, 0));
  target.transform().set_position({3, 0, 0});
  // The first of the two steps moves the follower to the stored x = 2 and stores 3, the second
  // moves it to 3.
  world.run_frame(2 * step);  // two steps in one frame: the second catches up
  EXPECT_EQ(follower.transform().position(), glm::vec3(3, 0, 0));
  EXPECT_TRUE(engine::rotations_equal(follower.transform().rotation(), glm::quat(1, 0, 0, 0)));
}

TEST(OrbitButtons, TurnTheRigWhileHeldAndOnlyWhileItIsLive) {
  World world;
  SceneObject& rig = world.create_object("OrbitRig");
  // Both scripts turn the same rig, one in each direction, and have different speeds so that their
  // shares can be told apart.
  auto& right = rig.add_component<orbitcam>();
  auto& left = rig.add_component<orbitcamleft>();
  right.speed = 60;
  left.speed = 30;
  SceneObject& canvas = world.create_object("UI_Driving");
  auto button = [&](const char* name, engine::Component& target) {
    auto& b = world.create_object(name, &canvas).add_component<engine::Button>();
    b.on_press.push_back({Ref<engine::Component>(target), "Pressed"});
    // The release binding is what stops the turning; without it the flag set by the press would
    // stay on.
    b.on_release.push_back({Ref<engine::Component>(target), "NotPressed"});
  };
  button("RotateButton1", right);
  button("RotateButton2", left);
  auto& ui = world.service<engine::UiSystem>();
  auto yaw = [&] { return rig.transform().euler_angles().y; };

  ui.press("RotateButton1");
  // 50 steps of 0.02 s at 60° per second turn the rig by -60°.
  for (int i = 0; i < 50; ++i) world.run_frame(step);  // one second
  EXPECT_TRUE(same_angle(yaw(), -60));
  ui.release("RotateButton1");
  // The other button is pressed before any frame runs after the release. The next second adds only
  // the left script's 30°, so -60 becomes -30 and the right one has stopped.
  ui.press("RotateButton2");
  for (int i = 0; i < 50; ++i) world.run_frame(step);
  EXPECT_TRUE(same_angle(yaw(), -30));
  ui.release("RotateButton2");
  world.run_frame(step);
  EXPECT_FALSE(left._rotate);

  rig.set_active(false);  // dormant: the press is taken, nothing turns
  // Called directly on the component. The flag is set, but an inactive rig gets no ticks, so the
  // yaw stays at -30.
  right.Pressed();
  for (int i = 0; i < 10; ++i) world.run_frame(step);
  EXPECT_TRUE(right._rotate);
  EXPECT_TRUE(same_angle(yaw(), -30));
  rig.set_active(true);
  // The flag survived the dormant time, so the turn goes on without a new press: 10 × 0.02 s × 60
  // = 12° more, from -30 to -42.
  for (int i = 0; i < 10; ++i) world.run_frame(step);
  EXPECT_TRUE(same_angle(yaw(), -42));
}

}  // namespace
