/*
 * Moves the cameras round the bus and switches between them. The chase camera splits its work:
 * fixed_tick reads the body's velocity and leaves an aim yaw in rotation_vector, and late_tick
 * damps towards it. The other follow components place themselves from their target without
 * damping, and CameraSwitch only changes which objects are active.
 */
#include "game/bus_cameras.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

#include <glm/geometric.hpp>

REGISTER_COMPONENT(camgowithbus);
REGISTER_COMPONENT(firstpersoncamgowithbus);
REGISTER_COMPONENT(firstpersoncamtwo);
REGISTER_COMPONENT(busdrivercam);
REGISTER_COMPONENT(camfallowposition);
REGISTER_COMPONENT(orbitcam);
REGISTER_COMPONENT(orbitcamleft);
REGISTER_COMPONENT(camonoffmain);
REGISTER_COMPONENT(camonoffdrive);
REGISTER_COMPONENT(camonofforbit);

namespace {

// The horizontal direction of a heading in degrees.
glm::vec3 heading(float yaw) { return engine::from_euler({0.0f, yaw, 0.0f}) * glm::vec3(0.0f, 0.0f, 1.0f); }

}  // namespace

void ChaseCamera::fixed_tick() {
  engine::Ref<engine::RigidBody> body(car->object().get_component<engine::RigidBody>());
  const glm::vec3 velocity = body->velocity();
  // Speed along the bus's own forward axis, negative when backing up: with a threshold of 0.5 and
  // a yaw of 30, -2 m/s aims at 210 while -0.3 m/s stays at 30.
  const float forward_speed = car->inverse_transform_direction(velocity).z;
  const float yaw = car->euler_angles().y;
  // Left unwrapped: the late tick's shortest-turn step wraps it.
  rotation_vector = forward_speed < -reverse_threshold_ ? yaw + 180.0f : yaw;
  engine::Ref<engine::Camera> camera(engine::main_camera(world()));
  // Worked out from defaultFOV each time, so it doesn't build up: 60 + 20 m/s * 5 * 0.02 s = 62.
  camera->field_of_view = defaultFOV + glm::length(velocity) * zoomRation * engine::frame_time();
}

void ChaseCamera::late_tick() {
  const float dt = engine::frame_time();
  const glm::vec3 bus = car->position();
  const float yaw = engine::lerp_angle(transform().euler_angles().y, rotation_vector, rotationDamping * dt);
  // The height goes through the same wrapped step as the yaw, so differences beyond 180 m wrap;
  // below that it is a plain damped approach.
  const float y = engine::lerp_angle(transform().position().y, bus.y + height, heightDamping * dt);
  glm::vec3 place = bus - heading(yaw) * distance;
  place.y = y;
  transform().set_position(place);
  // Comes last because it aims from the new place; it also sets the yaw that the next late tick
  // damps from.
  transform().look_at(bus);
}

void firstpersoncamtwo::late_tick() {
  const glm::vec3 at = target->position();
  transform().set_position(at - heading(target->euler_angles().y) * distance);
  transform().look_at(at);
}

void busdrivercam::fixed_tick() {
  cameraOrbit->set_position(target->position());
  transform().look_at(target->position());
}

// Seeded with the object's own position, so the first step leaves it where it is.
void camfallowposition::on_start() { tempos = transform().position(); }

void camfallowposition::fixed_tick() {
  // Applies the position saved a step ago, then saves the next: with the target's x at 5, 6, 7 the
  // object goes to its start, 5, 6.
  transform().set_position(tempos);
  tempos = target->transform().position();
}

void OrbitTurn::tick() {
  if (_rotate) transform().rotate({0.0f, direction_ * speed * engine::frame_time(), 0.0f});
}

// Sets all eight objects on every call, so the result doesn't depend on which set-up was active
// before.
void CameraSwitch::show(bool main, bool driver, bool orbit) {
  MainCamera->set_active(main);
  drivercam->set_active(driver);
  orbitcam->set_active(orbit);
  maincambutton->set_active(main);
  drivecambutton->set_active(driver);
  orbitcambutton->set_active(orbit);
  rotbutton1->set_active(orbit);
  rotbutton2->set_active(orbit);
}
