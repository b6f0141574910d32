#include "tools/levelgen/traffic_bikes.h"

#include "tools/levelgen/parts.h"

#include <string>

namespace levelgen {
namespace {

constexpr float wheel_base = 1.4f;  // axle to axle

const Look tyre{rgb(24, 24, 24)};
const Look hub{rgb(175, 175, 180)};
const Look chrome{rgb(200, 200, 205)};
const Look dark{rgb(40, 40, 44)};
const Look lamp{rgb(250, 245, 220), {0.6f, 0.6f, 0.5f, 1.0f}};

// A wheel model centred on its object, its axle along local x (the controllers spin it about x).
void wheel_model(SceneWriter& w, int wheel, float radius) {
  const float d = radius * 2;
  visual(w, wheel, "Tyre", "cylinder", {d, 0.14f, d}, tyre, {{}, {0, 0, 90}});
  visual(w, wheel, "Hub", "cylinder", {d * 0.5f, 0.16f, d * 0.5f}, hub, {{}, {0, 0, 90}});
}

// Frame, tank, seat, lamp and, on the handlebar object, the fork and bars, for wheels of `radius`.
void body_model(SceneWriter& w, int root, int handlebar, float radius, glm::vec4 paint) {
  const float axle = radius;
  visual(w, root, "Frame", "box", {0.22f, 0.3f, wheel_base * 0.8f}, {paint}, {{0, axle + 0.25f, 0}});
  visual(w, root, "Engine", "box", {0.34f, 0.3f, 0.45f}, dark, {{0, axle + 0.05f, 0.05f}});
  visual(w, root, "Tank", "box", {0.34f, 0.22f, 0.5f}, {paint}, {{0, axle + 0.48f, 0.25f}});
  visual(w, root, "Seat", "box", {0.3f, 0.1f, 0.6f}, dark, {{0, axle + 0.42f, -0.3f}});
  visual(w, root, "TailLamp", "box", {0.14f, 0.08f, 0.04f}, {rgb(150, 20, 20)}, {{0, axle + 0.42f, -0.62f}});
  visual(w, handlebar, "Fork", "box", {0.12f, 0.65f, 0.08f}, chrome, {{0, -0.3f, 0.05f}, {-20, 0, 0}});
  visual(w, handlebar, "Bars", "cylinder", {0.05f, 0.7f, 0.05f}, dark, {{0, 0.05f, 0}, {0, 0, 90}});
  visual(w, handlebar, "HeadLamp", "sphere", glm::vec3(0.18f), lamp, {{0, -0.05f, 0.14f}});
}

}  // namespace

int add_rider_figure(SceneWriter& w, int parent, glm::vec4 jacket) {
  const Look trousers{rgb(40, 44, 60)}, skin{rgb(224, 182, 150)};
  const int rider = w.object("Rider", parent);
  visual(w, rider, "Torso", "box", {0.4f, 0.6f, 0.26f}, {jacket}, {{0, 1.2f, -0.12f}, {20, 0, 0}});
  visual(w, rider, "Helmet", "sphere", glm::vec3(0.3f), {rgb(230, 230, 232)}, {{0, 1.62f, 0.0f}});
  for (int side = -1; side <= 1; side += 2) {
    const float x = side * 0.16f;
    visual(w, rider, side < 0 ? "ThighLeft" : "ThighRight", "box", {0.15f, 0.15f, 0.45f}, trousers,
           {{x, 0.9f, -0.05f}});
    visual(w, rider, side < 0 ? "ShinLeft" : "ShinRight", "box", {0.13f, 0.45f, 0.13f}, trousers,
           {{x, 0.62f, 0.14f}, {-15, 0, 0}});
    visual(w, rider, side < 0 ? "ArmLeft" : "ArmRight", "box", {0.11f, 0.11f, 0.55f}, {jacket},
           {{side * 0.26f, 1.25f, 0.2f}, {25, 0, 0}});
    visual(w, rider, side < 0 ? "HandLeft" : "HandRight", "sphere", glm::vec3(0.1f), skin,
           {{side * 0.3f, 1.1f, 0.44f}});
  }
  return rider;
}

int add_traffic_bike(SceneWriter& w, const Pose& pose, int target_node, int parent) {
  // Wheel colliders hang their wheels from the top of the travel: half of the travel plus the sag
  // under half of the bike's weight below it, the wheels stand on the road.
  constexpr float mass = 180, radius = 0.3f, travel = 0.15f, spring = 20000;
  const float hang = radius + travel * 0.5f - mass * 9.81f / 2 / spring;
  const int root = w.object("TrafficBike", parent, pose);
  w.set_tag(root, "AIBike");

  int colliders[2], meshes[2];
  for (int i = 0; i < 2; ++i) {
    const float z = (i == 0 ? 0.5f : -0.5f) * wheel_base;
    colliders[i] = w.object(i == 0 ? "WC_F" : "WC_R", root, {{0, hang, z}});
    w.component(colliders[i], "WheelCollider",
                {{"radius", radius},
                 {"suspension_distance", travel},
                 {"suspension_spring", {{"spring", spring}, {"damper", 2000}, {"target_position", 0.5}}}});
    meshes[i] = w.object(i == 0 ? "Mesh_F" : "Mesh_R", root, {{0, radius, z}});
    wheel_model(w, meshes[i], radius);
  }
  const int handlebar = w.object("Handlebar", root, {{0, radius + 0.75f, 0.45f}});
  body_model(w, root, handlebar, radius, rgb(200, 40, 36));
  add_rider_figure(w, root, rgb(48, 92, 170));

  // The sensor reaches from 2 m to 8 m ahead, 3 m wide: objects must stand more than 2 m ahead and
  // within 2 m to the side to be braked for.
  const int sensor = w.object("Sensor", root);
  add_box_collider(w, sensor, {3, 1.2f, 6}, {0, 0.8f, 5}, true);

  // A low solid box on the root: the centre of mass sits low between the wheels.
  w.component(root, "RigidBody", {{"mass", mass}, {"angular_drag", 5}});
  add_box_collider(w, root, {0.5f, 0.6f, 1.9f}, {0, 0.6f, 0});

  Json bike{{"GetControllerType", "AI"},
            {"FrontWheelCol", SceneWriter::ref(colliders[0], "WheelCollider")},
            {"RearWheelCol", SceneWriter::ref(colliders[1], "WheelCollider")},
            {"FrontWheelMesh", SceneWriter::ref(meshes[0])},
            {"RearWheelMesh", SceneWriter::ref(meshes[1])}};
  if (target_node) bike["TargetNode"] = SceneWriter::ref(target_node);
  w.component(root, "UL_MotorCycleController", bike);
  return root;
}

int add_rideable_bike(SceneWriter& w, const Pose& pose) {
  // A heavy, tall body: the controller's lean and self-righting torques (5000 and 7000 N·m) then
  // move the lean by about a degree per physics step. Its collider stays above the wheel rays.
  constexpr float mass = 800, wheel_radius = 0.12f, rest_length = 0.2f, spring = 60000;
  // The suspension draws a wheel at ray length above its ground hit, so the wheel models are that
  // big; the wheel objects sit where the springs hold them under the bike's weight.
  constexpr float model_radius = wheel_radius + rest_length;
  const float wheel_height = model_radius - mass * 9.81f / 2 / spring;
  const int root = w.object("MotorCycle", 0, pose);

  int wheels[2], meshes[2];
  for (int i = 0; i < 2; ++i) {
    const float z = (i == 0 ? 0.5f : -0.5f) * wheel_base;
    wheels[i] = w.object(i == 0 ? "FrontWheel" : "RearWheel", root, {{0, wheel_height, z}});
    w.component(wheels[i], "Ul_Suspension",
                {{"WheelRaduis", wheel_radius},
                 {"RestLenght", rest_length},
                 {"SpringConstant", spring},
                 {"DamperConstant", 6000}});
    meshes[i] = w.object(i == 0 ? "FrontWheelMesh" : "RearWheelMesh", root, {{0, model_radius, z}});
    wheel_model(w, meshes[i], model_radius);
  }
  const int head = w.object("BikeHead", root, {{0, model_radius + 0.75f, 0.45f}});
  body_model(w, root, head, model_radius, rgb(30, 150, 90));

  w.component(root, "RigidBody", {{"mass", mass}, {"angular_drag", 5}});
  add_box_collider(w, root, {0.6f, 1.0f, 2.0f}, {0, 0.95f, 0});
  // Grip on the plain ground; the controller sinks its sideways grip to the preset's.
  w.component(root, "Ul_SurfaceDetector",
              {{"SurfacePresets", Json::array({{{"SurfaceName", "Normal"}, {"SurfaceTagName", "Untagged"}}})}});
  w.component(root, "UL_MotorCycleController",
              {{"FrontWheel", SceneWriter::ref(wheels[0], "Ul_Suspension")},
               {"RearWheel", SceneWriter::ref(wheels[1], "Ul_Suspension")},
               {"FrontWheelMesh", SceneWriter::ref(meshes[0])},
               {"RearWheelMesh", SceneWriter::ref(meshes[1])},
               {"surfaceDetector", SceneWriter::ref(root, "Ul_SurfaceDetector")},
               {"BikeHead", SceneWriter::ref(head)}});
  w.component(root, "UL_MotorCycleControl");
  return root;
}

}  // namespace levelgen
