#include "tools/levelgen/traffic_cars.h"

#include "tools/levelgen/parts.h"

#include <string>

namespace levelgen {
namespace {

struct CarModel {
  const char* name;
  glm::vec3 body;  // painted box: width, height, length
  float mass;      // kg
  float wheel_radius, track, wheelbase;
  // Drive torque: the controller gives every wheel half of it against a linear drag of 0.5. This
  // much asks each tyre for about 57 % of its grip, which leaves the terminal speed near 60 units,
  // above every top speed, without the wheels breaking loose.
  float engine_torque;
  float topspeed, bend_speed;  // speed units
  glm::vec4 paint;
};

const CarModel models[3] = {
    {"SmallCar", {1.7f, 1.3f, 3.7f}, 950, 0.30f, 1.45f, 2.4f, 1200, 45, 28, rgb(236, 188, 32)},
    {"Saloon", {1.8f, 1.4f, 4.5f}, 1300, 0.33f, 1.55f, 2.7f, 1800, 50, 30, rgb(38, 78, 168)},
    {"Van", {2.0f, 2.1f, 5.0f}, 1900, 0.36f, 1.70f, 3.1f, 2850, 40, 25, rgb(232, 232, 228)},
};

constexpr float body_clearance = 0.3f;  // underside of the body above the road
constexpr float suspension_travel = 0.2f;
constexpr float static_sag = 0.06f;  // spring compression at rest beyond the target point
constexpr float com_drop = 0.3f;     // the controller lowers the centre of mass this much
constexpr float tyre_grip = 1.5f;    // friction curve stiffness, forward and sideways

// Wheel colliders hang their wheels from the top of the travel; the spring rate gives each wheel
// the same sag under a quarter of the car's weight, whatever its mass. Tyre forces act at the
// height of the centre of mass, so driving, braking and cornering neither pitch nor roll the body
// onto two wheels (an unloaded wheel spins up and stays spinning). Past the peak the forward grip
// falls only to 0.75: a spinning wheel then brakes itself against its drive torque, so a car whose
// speed was cut at once (the steering pass caps it) does not go on with its wheels spinning.
Json wheel_fields(const CarModel& m) {
  const float spring = m.mass * 9.81f / 4 / static_sag;
  return {{"radius", m.wheel_radius},
          {"mass", 20},
          {"suspension_distance", suspension_travel},
          {"force_app_point_distance", body_clearance + m.body.y * 0.5f - com_drop},
          {"suspension_spring", {{"spring", spring}, {"damper", spring * 0.1f}, {"target_position", 0.5}}},
          {"forward_friction", {{"asymptote_value", 0.75}, {"stiffness", tyre_grip}}},
          {"sideways_friction", {{"stiffness", tyre_grip}}}};
}

}  // namespace

int add_traffic_car(SceneWriter& w, CarKind kind, const Pose& pose, int target_node, int parent) {
  const CarModel& m = models[static_cast<int>(kind)];
  const int root = w.object(m.name, parent, pose);
  w.set_tag(root, "AIVehicle");

  // Front left, front right, rear left, rear right; the car's forward is +Z.
  const char* corners[4] = {"FL", "FR", "RL", "RR"};
  const float hang = m.wheel_radius + suspension_travel * 0.5f - static_sag;  // wheel top of travel above road
  int colliders[4], wheels[4];
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 at{(i % 2 ? 0.5f : -0.5f) * m.track, hang, (i < 2 ? 0.5f : -0.5f) * m.wheelbase};
    colliders[i] = w.object(std::string("WC_") + corners[i], root, {at});
    w.component(colliders[i], "WheelCollider", wheel_fields(m));
    wheels[i] = w.object(std::string("W_") + corners[i], root, {{at.x, m.wheel_radius, at.z}});
    const float d = m.wheel_radius * 2;
    visual(w, wheels[i], "Tyre", "cylinder", {d, 0.22f, d}, {rgb(24, 24, 24)}, {{}, {0, 0, 90}});
    visual(w, wheels[i], "Hub", "cylinder", {d * 0.55f, 0.24f, d * 0.55f}, {rgb(175, 175, 180)}, {{}, {0, 0, 90}});
  }

  // The sensor reaches from 4 m to 12 m ahead, one lane wide: sensed objects must stand more than
  // 5.5 m ahead, and ones farther than 15 m are let go again.
  const int sensor = w.object("Sensor", root);
  add_box_collider(w, sensor, {2.6f, 1.6f, 8.0f}, {0, 1.0f, 8.0f}, true);

  const float body_y = body_clearance + m.body.y * 0.5f;
  visual(w, root, "Body", "box", m.body, {m.paint}, {{0, body_y, 0}});
  visual(w, root, "Glass", "box", {m.body.x + 0.02f, m.body.y * 0.35f, m.body.z * 0.45f}, {rgb(30, 40, 55)},
         {{0, body_clearance + m.body.y * 0.75f, -m.body.z * 0.05f}});
  for (int side = -1; side <= 1; side += 2) {
    visual(w, root, side < 0 ? "HeadLampLeft" : "HeadLampRight", "box", {0.3f, 0.15f, 0.04f},
           {rgb(250, 245, 220), {0.6f, 0.6f, 0.5f, 1.0f}}, {{side * m.body.x * 0.35f, body_y, m.body.z * 0.5f + 0.02f}});
    visual(w, root, side < 0 ? "TailLampLeft" : "TailLampRight", "box", {0.3f, 0.15f, 0.04f},
           {rgb(150, 20, 20)}, {{side * m.body.x * 0.35f, body_y, -m.body.z * 0.5f - 0.02f}});
  }

  // Solid box on the root: a contact reads the same from the collider's object and the body's.
  w.component(root, "RigidBody", {{"mass", m.mass}, {"angular_drag", 5}});
  add_box_collider(w, root, m.body, {0, body_y, 0});

  const auto wheel_refs = [&](int first) {
    return Json::array({SceneWriter::ref(colliders[first], "WheelCollider"),
                        SceneWriter::ref(colliders[first + 1], "WheelCollider")});
  };
  const auto model_refs = [&](int first) {
    return Json::array({SceneWriter::ref(wheels[first]), SceneWriter::ref(wheels[first + 1])});
  };
  Json ai{{"frontwheel", wheel_refs(0)},
          {"rearwheel", wheel_refs(2)},
          {"frontwheelmeshes", model_refs(0)},
          {"rearwheelmeshes", model_refs(2)},
          {"EngineTorque", m.engine_torque},
          // Lowers the centre of mass; raising it (the component's default) rolls cars over in bends.
          {"m_ridigbodycenterofmass", SceneWriter::vec(glm::vec3(0, -com_drop, 0))},
          {"topspeed", m.topspeed},
          {"SharpBendSpeed", m.bend_speed}};
  if (target_node) ai["TargetNode"] = SceneWriter::ref(target_node, "KrNodeManager");
  w.component(root, "KrVehicleAI", ai);
  return root;
}

int add_traffic_cars(SceneWriter& w, const std::vector<CarPlacement>& cars) {
  const int container = w.object("AI");
  for (const CarPlacement& car : cars) add_traffic_car(w, car.kind, car.pose, car.target_node, container);
  return container;
}

}  // namespace levelgen
