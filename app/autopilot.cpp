#include "app/autopilot.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_system.h"
#include "traffic/traffic_lights.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr int steering_source = -100;  // the autopilot's hand on the steering control
constexpr float cruise_speed = 11.0f;  // m/s, about 40 km/h
constexpr float bend_speed = 6.0f;
constexpr float goal_speed = 3.0f;
constexpr float max_steer_degrees = 30.0f;

bool live_object(engine::World& world, const std::string& name) { return world.find(name) != nullptr; }

// Signed angle from a to b about world up, in degrees: positive when b is to the right of a.
float yaw_between(glm::vec3 a, glm::vec3 b) {
  return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z) * 57.29578f;
}

// The speed that stops the bus's nose at the stop line of a red light ahead in its lane, or of a
// yellow one it can still stop for; unlimited otherwise. A light's zone object stands on the stop
// line, facing the way its traffic drives.
float light_speed_limit(engine::World& world, glm::vec3 position, glm::vec3 forward, float speed) {
  constexpr float nose = 6.5f, margin = 1.5f, braking = 2.5f;
  float limit = 1e9f;
  for (KrTrafficLghtCtrl* light : world.find_components<KrTrafficLghtCtrl>()) {
    const engine::Transform& zone = light->transform();
    if (glm::dot(zone.forward(), forward) < 0.8f) continue;
    const glm::vec3 offset = zone.position() - position;
    if (std::abs(glm::dot(offset, zone.right())) > 2.5f) continue;
    const float ahead = glm::dot(offset, zone.forward()) - nose;
    if (ahead < 0.0f || ahead > 60.0f) continue;
    const bool stop = light->red || (light->yellow && ahead > speed * speed / (2.0f * braking) + margin);
    if (stop) limit = std::min(limit, ahead < margin ? 0.0f : std::sqrt(2.0f * braking * (ahead - margin)));
  }
  return limit;
}

}  // namespace

bool Autopilot::find_route(engine::World& world) {
  engine::SceneObject* route = world.find("BusRoute");
  if (!route) return false;
  route_.clear();
  for (engine::SceneObject* point : route->children()) route_.push_back(point->transform().position());
  return route_.size() >= 2;
}

void Autopilot::set_pedal(engine::World& world, const std::string& button, bool& held, bool want) {
  if (held == want) return;
  auto& ui = world.service<engine::UiSystem>();
  if (want) ui.press(button);
  else ui.release(button);
  held = want;
}

void Autopilot::drive(engine::World& world) {
  auto& ui = world.service<engine::UiSystem>();
  if (wait_frames_ > 0) {
    --wait_frames_;
    return;
  }
  switch (phase_) {
    case Phase::find_bus:
      bus_ = world.find_with_tag("Player");
      if (!bus_ || !find_route(world)) return;
      phase_ = Phase::start;
      state_ = "starting";
      return;
    case Phase::start:
      // Levels with a selection phase wait for the start button.
      if (live_object(world, "StartButton")) ui.click("StartButton");
      phase_ = Phase::key_on;
      wait_frames_ = 2;
      return;
    case Phase::key_on:
      ui.click("KeyOnButton");
      phase_ = Phase::gear;
      wait_frames_ = 2;
      return;
    case Phase::gear:
      ui.click("GearDButton");
      phase_ = Phase::driving;
      state_ = "driving";
      wait_frames_ = 2;
      return;
    case Phase::driving:
      steer_and_pace(world);
      return;
    case Phase::stopped:
      return;
  }
}

glm::vec3 Autopilot::point_ahead(glm::vec3 position, float ahead, float& remaining, float& bend_degrees) {
  // Move on along the route once the bus is nearer the next segment than this one.
  auto segment_distance = [&](std::size_t i) {
    glm::vec3 a = route_[i], b = route_[i + 1], ab = b - a;
    float t = std::clamp(glm::dot(position - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(position - (a + ab * t));
  };
  while (progress_ + 2 < route_.size() && segment_distance(progress_ + 1) < segment_distance(progress_))
    ++progress_;
  glm::vec3 a = route_[progress_], b = route_[progress_ + 1], ab = b - a;
  float t = std::clamp(glm::dot(position - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  glm::vec3 here = a + ab * t;

  remaining = glm::length(b - here);
  for (std::size_t i = progress_ + 1; i + 1 < route_.size(); ++i) remaining += glm::length(route_[i + 1] - route_[i]);

  // Walk `ahead` metres along the polyline; note how much it turns within the next 35 m.
  glm::vec3 target = here;
  float left = ahead;
  std::size_t i = progress_;
  glm::vec3 from = here;
  while (true) {
    float segment = glm::length(route_[i + 1] - from);
    if (segment >= left || i + 2 >= route_.size()) {
      target = from + (route_[i + 1] - from) * (segment > 1e-3f ? std::min(1.0f, left / segment) : 0.0f);
      break;
    }
    left -= segment;
    from = route_[++i];
  }
  bend_degrees = 0.0f;
  float looked = glm::length(b - here);
  for (std::size_t k = progress_ + 1; k + 1 < route_.size() && looked < 35.0f; ++k) {
    bend_degrees = std::max(bend_degrees, std::abs(yaw_between(route_[k] - route_[k - 1], route_[k + 1] - route_[k])));
    looked += glm::length(route_[k + 1] - route_[k]);
  }
  return target;
}

void Autopilot::steer_and_pace(engine::World& world) {
  // The driving canvas goes dormant when an outcome panel shows: nothing is left to press.
  if (!bus_ || !bus_->alive() || !live_object(world, "BrakePedal")) {
    phase_ = Phase::stopped;
    return;
  }
  auto* body = bus_->get_component<engine::RigidBody>();
  const glm::vec3 position = bus_->transform().position();
  const glm::vec3 forward = bus_->transform().forward();
  const float speed = body ? glm::dot(body->velocity(), forward) : 0.0f;

  float remaining = 0.0f, bend = 0.0f;
  const float lookahead = std::clamp(7.0f + 0.8f * std::abs(speed), 8.0f, 20.0f);
  const glm::vec3 target = point_ahead(position, lookahead, remaining, bend);
  const float steer = std::clamp(yaw_between(forward, target - position) / max_steer_degrees * 1.4f, -1.0f, 1.0f);
  world.input().set_virtual_axis("Horizontal", steering_source, steer);

  // Target speed: cruise, slower for bends ahead, creeping into the goal, stopped at its end.
  float wanted = bend > 20.0f ? bend_speed : cruise_speed;
  wanted = std::min(wanted, std::max(goal_speed, std::sqrt(2.0f * 1.2f * std::max(0.0f, remaining - 6.0f))));
  if (remaining < 4.0f) wanted = 0.0f;
  wanted = std::min(wanted, light_speed_limit(world, position, forward, speed));
  if (wanted < 0.5f) wanted = 0.0f;

  // Anything solid in the lane ahead within the stopping distance: brake. The cast follows the
  // route in short pieces, so that in a bend it looks down the bus's lane, not across the oncoming one.
  if (auto* physics = world.find_service<engine::PhysicsWorld>()) {
    constexpr float nose = 7.5f, piece = 5.0f;
    const float reach = 6.0f + speed * speed / (2.0f * 3.0f) + 4.0f;
    const glm::vec3 lift(0, 1.5f, 0);
    glm::vec3 from = position + forward * nose + lift;
    float unused_remaining = 0.0f, unused_bend = 0.0f;
    for (float cast = piece; cast < reach + piece && wanted > 0.0f; cast += piece) {
      const glm::vec3 to = point_ahead(position, nose + std::min(cast, reach), unused_remaining, unused_bend) + lift;
      const float length = glm::length(to - from);
      if (length < 0.1f) break;
      if (auto hit = physics->sphere_cast(from, 1.3f, (to - from) / length, length, engine::default_raycast_mask,
                                          engine::TriggerInteraction::ignore))
        if (!hit->collider || &hit->collider->object().root() != bus_) wanted = 0.0f;
      from = to;
    }
  }

  const bool stop = wanted <= 0.0f;
  set_pedal(world, "AcceleratorPedal", accelerating_, !stop && speed < wanted - 0.3f);
  set_pedal(world, "BrakePedal", braking_, stop || speed > wanted + 1.5f);
  state_ = stop ? "holding" : "driving";
}

}  // namespace app
