#include "engine/physics/wheel_solver.h"

#include "engine/physics/bullet_math.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float max_torque = 1e7f;         // N·m: larger requests (up to the largest float) act as this
constexpr float max_spin = 1e4f;           // rad/s
constexpr float steepest_cos = 0.173648f;  // cos 80°: steeper ground does not carry the wheel
constexpr float bump_stop_rate = 0.2f;     // share of an over-compression removed per sub-step
constexpr float two_pi = 6.2831853f;

// Within ±limit; NaN counts as 0.
float bounded(float v, float limit) { return v > limit ? limit : (v < -limit ? -limit : (v == v ? v : 0.0f)); }

float inertia_of(const WheelModel& w) { return std::max(0.5f * w.mass * w.radius * w.radius, 1e-4f); }
float radius_of(const WheelModel& w) { return std::max(w.radius, 1e-3f); }
float travel_of(const WheelModel& w) { return std::max(w.suspension_distance, 0.0f); }

// The chassis velocity as the wheels change it, written back to the body at the end.
struct Chassis {
  btRigidBody& body;
  btVector3 com;
  btMatrix3x3 inverse_inertia;
  float inverse_mass;
  btVector3 velocity, angular_velocity;  // predicted with this sub-step's forces and gravity
  btVector3 delta_velocity{0, 0, 0}, delta_angular{0, 0, 0};

  btVector3 velocity_at(const btVector3& arm) const {
    return velocity + delta_velocity + (angular_velocity + delta_angular).cross(arm);
  }
  // Inverse effective mass at the arm along a unit direction, and the chassis velocity change
  // per unit impulse there: `shift` linear, `turn` angular.
  float mass_inverse(const btVector3& arm, const btVector3& direction, btVector3& shift, btVector3& turn) const {
    const btVector3 lever = arm.cross(direction);
    const btVector3 spin = inverse_inertia * lever;
    shift = direction * inverse_mass * body.getLinearFactor();
    turn = spin * body.getAngularFactor();
    return inverse_mass + lever.dot(spin);
  }
  void push(const btVector3& shift, const btVector3& turn, float impulse) {
    delta_velocity += shift * impulse;
    delta_angular += turn * impulse;
  }
};

inline btVector3 contact_velocity(const Chassis& chassis, const WheelModel::Rows& r) {
  return chassis.velocity_at(r.arm) - r.ground_velocity;
}

const WheelModel::Axes& steered_axes(WheelModel& w) {
  WheelModel::Axes& a = w.axes;
  if (!(a.mount == w.mount_rotation) || a.steer_degrees != w.steer_degrees) {
    const btQuaternion heading = w.mount_rotation * btQuaternion(btVector3(0, 1, 0), w.steer_degrees * SIMD_RADS_PER_DEG);
    a.mount = w.mount_rotation;
    a.steer_degrees = w.steer_degrees;
    a.up = quatRotate(w.mount_rotation, btVector3(0, 1, 0));
    a.forward = quatRotate(heading, btVector3(0, 0, 1));
    a.right = quatRotate(heading, btVector3(1, 0, 0));
  }
  return a;
}

bool moves(const btRigidBody* body) { return body && !body->isStaticObject(); }

void remember(WheelModel& w, const GroundContact& contact) {
  RememberedHit& m = w.last_hit;
  m.valid = true;
  m.body = moves(contact.body) ? contact.body : nullptr;
  m.collider = contact.collider;
  m.point = m.body ? m.body->getWorldTransform().invXform(contact.point) : contact.point;
  m.normal = m.body ? m.body->getWorldTransform().getBasis().transpose() * contact.normal : contact.normal;
}

// The ray against the plane of the remembered hit, where that ground is now.
bool follow(const WheelModel& w, const btVector3& from, const btVector3& to, GroundContact& contact) {
  const RememberedHit& m = w.last_hit;
  if (!m.valid) return false;
  const btVector3 point = m.body ? m.body->getWorldTransform() * m.point : m.point;
  const btVector3 normal = m.body ? m.body->getWorldTransform().getBasis() * m.normal : m.normal;
  const btVector3 ray = to - from;
  const float facing = -ray.dot(normal);
  if (facing <= 1e-6f) return false;
  const float fraction = (from - point).dot(normal) / facing;
  if (fraction < 0.0f || fraction > 1.0f) return false;
  contact.point = from + ray * fraction;
  contact.normal = normal;
  contact.distance = ray.length() * fraction;
  contact.body = m.body;
  contact.collider = m.collider;
  return true;
}

// Ray, contact frame and suspension impulse, against the chassis state before any wheel pushed
// it, so that every wheel sees the same state.
void find_contact(const Chassis& chassis, const btTransform& frame, WheelModel& w, float h, const GroundProbe& probe) {
  const float travel = travel_of(w);
  const float radius = radius_of(w);
  const WheelModel::Axes& axes = steered_axes(w);
  const btMatrix3x3& basis = frame.getBasis();
  const btVector3 up = basis * axes.up;
  const btVector3 from = frame * w.hard_point;
  const btVector3 to = from - up * (travel + radius);

  GroundContact contact;
  bool hit;
  if (probe) {
    hit = probe(from, to, contact);
    if (hit) remember(w, contact);
    else w.last_hit.valid = false;
  } else {
    hit = follow(w, from, to, contact);
  }
  if (!hit || contact.normal.dot(up) < steepest_cos) {
    w.grounded = false;
    w.hit = WheelHit{};
    w.suspension_length = travel;
    return;
  }
  const float raw_length = contact.distance - radius;
  w.grounded = true;
  w.suspension_length = std::clamp(raw_length, 0.0f, travel);

  WheelModel::Rows& r = w.rows;
  const btVector3& n = contact.normal;
  btVector3 forward = basis * axes.forward;
  forward -= n * n.dot(forward);
  if (forward.length2() < 1e-8f) forward = (basis * axes.right).cross(n);
  r.point = contact.point;
  r.normal = n;
  r.forward = forward.normalized();
  r.side = n.cross(r.forward);
  r.arm = contact.point + up * w.force_app_point_distance - chassis.com;
  r.ground = contact.body && contact.body->getInvMass() > 0.0f ? contact.body : nullptr;
  r.ground_velocity = moves(contact.body)
                          ? contact.body->getVelocityInLocalPoint(contact.point - contact.body->getCenterOfMassPosition())
                          : btVector3(0, 0, 0);

  // Implicit spring and damper: the impulse uses the compression and its speed at the end of the
  // sub-step, so a stiff spring cannot overshoot. The ground pushes along its normal; a push
  // along a tilted strut would drive a freely rolling car.
  const float k_inverse = chassis.mass_inverse(r.arm, n, r.normal_shift, r.normal_turn);
  const float compression_speed = -contact_velocity(chassis, r).dot(n);
  const float k = std::max(w.spring.spring, 0.0f);
  const float c = std::max(w.spring.damper, 0.0f) + h * k;
  const float x = w.suspension_length - target_length(w);
  float impulse = std::max(0.0f, h * (c * compression_speed - k * x) / (1.0f + h * c * k_inverse));
  if (raw_length < 0.0f) {  // bump stop: no further compression, and out of the overlap
    const float speed_after = compression_speed - impulse * k_inverse;
    impulse += std::max(0.0f, (speed_after - bump_stop_rate * raw_length / h) / k_inverse);
  }
  r.suspension_impulse = std::isfinite(impulse) ? impulse : 0.0f;

  w.hit.point = to_glm(contact.point);
  w.hit.normal = to_glm(n);
  w.hit.forward_dir = to_glm(r.forward);
  w.hit.sideways_dir = to_glm(r.side);
  w.hit.force = r.suspension_impulse / h;
  w.hit.collider = contact.collider;
}

// Slips and grip limits of a grounded wheel, after the suspension pushed.
void prepare_rows(const Chassis& chassis, WheelModel& w, const WheelSolverSettings& settings) {
  WheelModel::Rows& r = w.rows;
  const btVector3 v = contact_velocity(chassis, r);
  const float vx = v.dot(r.forward), vy = v.dot(r.side);
  const float speed = std::sqrt(vx * vx + vy * vy);
  const float surface = w.spin_velocity * radius_of(w);
  const float slip_scale = std::max({std::abs(surface), std::abs(vx), settings.low_speed});
  w.hit.forward_slip = std::clamp((surface - vx) / slip_scale, -1.0f, 1.0f);
  w.hit.sideways_slip = std::clamp(vy / std::max(speed, settings.low_speed), -1.0f, 1.0f);

  // The curves give no grip at zero slip, so near standstill a static limit at the curve's
  // peak takes over: it holds a braked car still on a slope and fades out before handling matters.
  const float load = r.suspension_impulse;
  const float stick = std::clamp(1.0f - speed / settings.stick_speed, 0.0f, 1.0f);
  auto limit = [&](const WheelFrictionCurve& curve, float slip) {
    return load * std::max(friction_at(curve, slip), peak_friction(curve) * stick);
  };
  r.forward_limit = limit(w.forward_friction, w.hit.forward_slip);
  r.side_limit = limit(w.sideways_friction, w.hit.sideways_slip);
  // Squared reciprocals for the ellipse; a zero limit already pins its impulse to zero.
  r.forward_limit_inverse = r.forward_limit > 0.0f ? 1.0f / (r.forward_limit * r.forward_limit) : 0.0f;
  r.side_limit_inverse = r.side_limit > 0.0f ? 1.0f / (r.side_limit * r.side_limit) : 0.0f;
  const float radius = radius_of(w);
  const float forward_inverse = chassis.mass_inverse(r.arm, r.forward, r.forward_shift, r.forward_turn);
  r.spin_per_impulse = radius / inertia_of(w);
  r.forward_mass = 1.0f / forward_inverse;
  r.rolling_mass = 1.0f / (forward_inverse + radius * r.spin_per_impulse);
  r.side_mass = 1.0f / chassis.mass_inverse(r.arm, r.side, r.side_shift, r.side_turn);
  r.forward_impulse = r.side_impulse = 0.0f;
}

// Motor, rolling resistance and brake on the spin. A brake that can stop the wheel within the
// sub-step locks it and keeps the rest of its impulse as a hold for the longitudinal row; neither
// brake nor rolling resistance reverses the spin. Rolling resistance also keeps a car on level
// ground from creeping under the small errors of contact normals.
void drive_and_brake(WheelModel& w, float h, const WheelSolverSettings& settings) {
  const float inertia = inertia_of(w);
  w.spin_velocity += bounded(w.motor_torque, max_torque) * h / inertia;
  if (w.grounded) {
    const float rolling = settings.rolling_resistance * w.rows.suspension_impulse * radius_of(w) / inertia;
    w.spin_velocity -= std::copysign(std::min(rolling, std::abs(w.spin_velocity)), w.spin_velocity);
  }
  const float brake = std::clamp(w.brake_torque, 0.0f, max_torque) * h;  // NaN: no brake
  const float stopping = std::abs(w.spin_velocity) * inertia;
  WheelModel::Rows& r = w.rows;
  r.locked = brake > 0.0f && brake >= stopping;
  r.hold_limit = r.locked ? (brake - stopping) / radius_of(w) : 0.0f;
  if (r.locked) w.spin_velocity = 0.0f;
  else w.spin_velocity -= std::copysign(brake / inertia, w.spin_velocity);
}

// One pass over the longitudinal and lateral rows of a wheel. The accumulated impulses are
// clamped to their limits and to the grip ellipse. Returns how much they changed.
float solve_rows(Chassis& chassis, WheelModel& w) {
  WheelModel::Rows& r = w.rows;
  const btVector3 v = contact_velocity(chassis, r);

  float forward;
  if (r.locked) {  // the chassis alone, up to what the brake and the tyre can hold
    const float limit = std::min(r.hold_limit, r.forward_limit);
    forward = std::clamp(r.forward_impulse - v.dot(r.forward) * r.forward_mass, -limit, limit);
  } else {  // bring tread speed and ground speed together, through chassis and wheel
    const float slip_speed = v.dot(r.forward) - w.spin_velocity * radius_of(w);
    forward = std::clamp(r.forward_impulse - slip_speed * r.rolling_mass, -r.forward_limit, r.forward_limit);
  }
  float side = std::clamp(r.side_impulse - v.dot(r.side) * r.side_mass, -r.side_limit, r.side_limit);

  // Combined slip: keep the pair inside the grip ellipse.
  const float usage = forward * forward * r.forward_limit_inverse + side * side * r.side_limit_inverse;
  if (usage > 1.0f) {
    const float scale = 1.0f / std::sqrt(usage);
    forward *= scale;
    side *= scale;
  }
  const float forward_delta = forward - r.forward_impulse;
  chassis.push(r.forward_shift, r.forward_turn, forward_delta);
  chassis.push(r.side_shift, r.side_turn, side - r.side_impulse);
  if (!r.locked) w.spin_velocity -= forward_delta * r.spin_per_impulse;
  const float change = std::abs(forward_delta) + std::abs(side - r.side_impulse);
  r.forward_impulse = forward;
  r.side_impulse = side;
  return change;
}

void finish_spin(WheelModel& w, float h) {
  const float damping = std::clamp(std::max(w.damping_rate, 0.0f) * h / inertia_of(w), 0.0f, 1.0f);
  w.spin_velocity = bounded(w.spin_velocity * (1.0f - damping), max_spin);
  const float angle = w.spin_angle + w.spin_velocity * h;
  w.spin_angle = angle - two_pi * std::floor(angle / two_pi);
}

}  // namespace

float target_length(const WheelModel& wheel) {
  return travel_of(wheel) * (1.0f - std::clamp(wheel.spring.target_position, 0.0f, 1.0f));
}

void solve_wheels(btRigidBody& body, std::span<WheelModel* const> wheels, float h, const GroundProbe& probe,
                  const WheelSolverSettings& settings) {
  if (wheels.empty() || !(h > 0.0f) || body.getInvMass() <= 0.0f) return;

  const float inverse_mass = body.getInvMass();
  const btMatrix3x3& inverse_inertia = body.getInvInertiaTensorWorld();
  // Bullet adds gravity and the applied forces after this callback: solve against the velocity
  // they will produce, so the rows cancel them before positions integrate (no creep on slopes).
  Chassis chassis{body,
                  body.getCenterOfMassPosition(),
                  inverse_inertia,
                  inverse_mass,
                  body.getLinearVelocity() + body.getTotalForce() * (inverse_mass * h),
                  body.getAngularVelocity() + inverse_inertia * body.getTotalTorque() * h};
  const btTransform& frame = body.getCenterOfMassTransform();

  for (WheelModel* w : wheels) find_contact(chassis, frame, *w, h, probe);
  for (WheelModel* w : wheels)
    if (w->grounded) chassis.push(w->rows.normal_shift, w->rows.normal_turn, w->rows.suspension_impulse);
  for (WheelModel* w : wheels)
    if (w->grounded) prepare_rows(chassis, *w, settings);
  for (WheelModel* w : wheels) drive_and_brake(*w, h, settings);
  for (int i = 0; i < settings.iterations; ++i) {
    float change = 0.0f;
    for (WheelModel* w : wheels)
      if (w->grounded) change += solve_rows(chassis, *w);
    if (change < settings.converged_impulse) break;
  }
  for (WheelModel* w : wheels) finish_spin(*w, h);

  body.setLinearVelocity(body.getLinearVelocity() + chassis.delta_velocity);
  body.setAngularVelocity(body.getAngularVelocity() + chassis.delta_angular);
  for (WheelModel* w : wheels) {
    const WheelModel::Rows& r = w->rows;
    if (!w->grounded || !r.ground) continue;
    const btVector3 impulse = r.normal * r.suspension_impulse + r.forward * r.forward_impulse + r.side * r.side_impulse;
    r.ground->applyImpulse(-impulse, r.point - r.ground->getCenterOfMassPosition());
  }
}

}  // namespace engine
