#include "tools/levelgen/cameras.h"

#include "tools/levelgen/cabin.h"
#include "tools/levelgen/widgets.h"

#include <cmath>
#include <string>

namespace levelgen {
namespace {

constexpr float deg2rad = 0.017453292f;
constexpr float rad2deg = 57.29578f;

// The chase framing: 14 m behind and 5 m above the bus root. The damping rates settle a turn in
// about a second; the gain is per fixed step of 0.02 s, so 20 m/s widens the view by 10 degrees.
constexpr float chase_distance = 14.0f, chase_height = 5.0f;

// Where a camera `back` metres behind and `up` above the bus at `pose` stands, looking at its root.
Pose behind(const Pose& pose, float back, float up) {
  const float yaw = pose.euler.y * deg2rad;
  const glm::vec3 p = pose.position + glm::vec3(-std::sin(yaw) * back, up, -std::cos(yaw) * back);
  return {p, {std::atan2(up, back) * rad2deg, pose.euler.y, 0}};
}

}  // namespace

CameraRigs add_camera_rigs(SceneWriter& w, const BusParts& bus, const Pose& bus_pose) {
  CameraRigs rigs;
  rigs.main_rig = camera(w, "MainCameraRig", 0, behind(bus_pose, chase_distance, chase_height), {}, false);
  w.component(rigs.main_rig, "camgowithbus",
              {{"car", SceneWriter::ref(bus.root)},
               {"distance", chase_distance},
               {"height", chase_height},
               {"rotationDamping", 2.5},
               {"heightDamping", 2},
               {"zoomRation", 25},
               {"defaultFOV", 60}});

  // At the driver's seat on the left, just ahead of every model's windscreen so the glass does
  // not fill the view; it moves with the bus as its child.
  rigs.driver_cam = camera(w, "DriverCam", bus.root, {{-0.7f, 2.5f, 6.25f}}, {}, false);
  w.fields(rigs.driver_cam, "Camera")["field_of_view"] = 65;

  // The pivot jumps onto the bus every physics step and turns only by the rotation buttons; the
  // camera rides on it 16 m back and 6 m up, looking at the bus.
  rigs.orbit_rig = w.object("OrbitRig", 0, {bus_pose.position, {0, bus_pose.euler.y, 0}}, false);
  w.component(rigs.orbit_rig, "orbitcam", {{"speed", 60}});
  w.component(rigs.orbit_rig, "orbitcamleft", {{"speed", 60}});
  const int orbit_camera =
      camera(w, "OrbitCamera", rigs.orbit_rig, {{0, 6, -16}, {std::atan2(6.0f, 16.0f) * rad2deg, 0, 0}}, {});
  w.component(orbit_camera, "busdrivercam",
              {{"cameraOrbit", SceneWriter::ref(rigs.orbit_rig)}, {"target", SceneWriter::ref(bus.root)}});
  return rigs;
}

void add_camera_buttons(SceneWriter& w, int driving_canvas, const CameraRigs& rigs) {
  const Json camera_place = screen_place({1, 0}, {-80, 50}, {120, 60});
  const int main_button = canvas_button(w, driving_canvas, "CameraButtonMain", "CAMERA 1", camera_place);
  const int driver_button = canvas_button(w, driving_canvas, "CameraButtonDriver", "CAMERA 2", camera_place, false);
  const int orbit_button = canvas_button(w, driving_canvas, "CameraButtonOrbit", "CAMERA 3", camera_place, false);
  // orbitcam turns the pivot to negative yaw, which carries the camera round to the bus's right.
  const int rotate_right =
      canvas_button(w, driving_canvas, "RotateButton1", ">", screen_place({1, 0}, {-45, 125}, {70, 60}), false);
  const int rotate_left =
      canvas_button(w, driving_canvas, "RotateButton2", "<", screen_place({1, 0}, {-125, 125}, {70, 60}), false);

  const Json switched{
      {"MainCamera", SceneWriter::ref(rigs.main_rig)},     {"drivercam", SceneWriter::ref(rigs.driver_cam)},
      {"orbitcam", SceneWriter::ref(rigs.orbit_rig)},      {"maincambutton", SceneWriter::ref(main_button)},
      {"drivecambutton", SceneWriter::ref(driver_button)}, {"orbitcambutton", SceneWriter::ref(orbit_button)},
      {"rotbutton1", SceneWriter::ref(rotate_right)},      {"rotbutton2", SceneWriter::ref(rotate_left)}};
  // Each button carries the switch that leaves its own set-up.
  const struct {
    int button;
    const char* component;
  } switches[3] = {{main_button, "camonoffmain"}, {driver_button, "camonoffdrive"}, {orbit_button, "camonofforbit"}};
  for (const auto& s : switches) {
    w.component(s.button, s.component, switched);
    w.fields(s.button, "Button")["on_press"] = Json::array({method_call(s.button, s.component, "Pressed")});
  }

  const struct {
    int button;
    const char* component;
  } turns[2] = {{rotate_right, "orbitcam"}, {rotate_left, "orbitcamleft"}};
  for (const auto& t : turns) {
    Json& b = w.fields(t.button, "Button");
    b["on_press"] = Json::array({method_call(rigs.orbit_rig, t.component, "Pressed")});
    b["on_release"] = Json::array({method_call(rigs.orbit_rig, t.component, "NotPressed")});
  }
}

}  // namespace levelgen
