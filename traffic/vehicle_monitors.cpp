/*
 * Removes cars that have tipped over or are far off and unseen, and counters body roll in the
 * rest. The two removal components share is_flipped, but one destroys the car after a delay and
 * away from the player, while the other deactivates it at once. The spring component works alone,
 * pushing the rigid body at two wheels.
 */
#include "traffic/vehicle_monitors.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "traffic/uct_math.h"

#include <glm/geometric.hpp>
#include <glm/gtx/norm.hpp>

#include <cmath>

REGISTER_COMPONENT(KrCheckFlip);
REGISTER_COMPONENT(KrCheckForCrashState);
REGISTER_COMPONENT(KrSpringBalance);

bool is_flipped(const engine::Transform& transform) {
  constexpr glm::vec3 down{0, -1, 0};
  const float up_down = glm::dot(transform.up(), down);
  const float right_down = glm::dot(transform.right(), down);
  // Upright gives up_down -1. A 60 degree roll gives -0.5, which passes the first two tests, but
  // right_down is then about 0.866 in size and counts as flipped.
  return up_down > 0 || std::abs(up_down) < 0.125f || std::abs(right_down) > 0.825f;
}

// ---- KrCheckFlip

void KrCheckFlip::on_start() { player = world().find_with_tag("Player"); }

void KrCheckFlip::tick() {
  if (!player || !is_flipped(transform())) return;
  // Only flipped frames add time; upright ones leave the total as it is.
  mytime += world().time().frame_time();
  if (mytime > 5 && glm::distance(transform().position(), player->transform().position()) > 100)
    world().destroy(object());
}

// ---- KrCheckForCrashState

void KrCheckForCrashState::on_start() {
  player = world().find_with_tag("Player");
  if (!mesh) mesh = object().get_component_in_children<engine::MeshRenderer>();
  if (OptimizeForMobile) invoke_repeating("UpdateVehicleState", 1.0f, UpdateSpeed);
}

void KrCheckForCrashState::tick() {
  if (is_flipped(transform())) object().set_active(false);
}

void KrCheckForCrashState::UpdateVehicleState() {
  if (!mesh || !player) return;
  // The distance is squared, so 10000 means 100 units.
  if (UCTMath::CalculateVector3Distance(transform().position(), player->transform().position()) > 10000 &&
      !mesh->is_visible())
    object().set_active(false);
}

// ---- KrSpringBalance

void KrSpringBalance::on_start() { CarRigidBody = get_component<engine::RigidBody>(); }

void KrSpringBalance::tick() {
  engine::WheelHit hit;
  // Share of the suspension travel left below the wheel: 1 fully extended (or in the air).
  const auto travel = [&hit](engine::WheelCollider& wheel, bool& grounded) {
    grounded = wheel.get_ground_hit(hit);
    if (!grounded) return 1.0f;
    // Ground 0.5 below the wheel's origin, with radius 0.35 and suspension 0.3, gives 0.5.
    return (-wheel.transform().inverse_transform_point(hit.point).y - wheel.radius) / wheel.suspension_distance;
  };
  bool left_grounded = false, right_grounded = false;
  engine::WheelCollider& left = *m_mywheelleft;
  engine::WheelCollider& right = *m_mywheelright;
  const float left_travel = travel(left, left_grounded);
  // Measured last, because both calls fill the same hit and the test below reads what this one
  // left.
  const float right_travel = travel(right, right_grounded);
  if (glm::length2(hit.normal) < 1e-10f) return;  // the right wheel's query found no ground
  // With left 0.2 and right 0.8 the force is -0.6 times AntiRollFactor: the compressed left side
  // is pushed up and the extended right side down.
  const float force = (left_travel - right_travel) * AntiRollFactor;
  if (left_grounded)
    CarRigidBody->add_force_at_position(left.transform().up() * -force, left.transform().position());
  if (right_grounded)
    CarRigidBody->add_force_at_position(right.transform().up() * force, right.transform().position());
}
