/*
 * Computes distances, speeds and steering angles for the traffic cars in one pass a frame.
 * on_start settles the list of cars; tick copies their inputs into an AIBehaviour, runs execute
 * for each index, waits, and copies the results back into the cars and their bodies. An index
 * means the same car in vehicleslist, in the job's arrays and in transforms, so these must keep
 * one order and length.
 */
#include "traffic/parallel_steering.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/jobs/parallel_for.h"
#include "engine/math/constants.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "traffic/vehicle_ai.h"

#include <algorithm>

REGISTER_COMPONENT(Kr_AI_Multi_thread);

namespace {
// Stands for "no trigger object" in triggerpos.
constexpr glm::vec3 no_trigger{1.0f, 1.0f, 1.0f};
}  // namespace

// All arrays get their full length here, so parallel calls of execute can write their own elements
// without locks; none may be resized while the job runs.
AIBehaviour::AIBehaviour(std::size_t cars)
    : targetnodepos(cars, glm::vec3(0.0f)),
      velocity(cars, glm::vec3(0.0f)),
      relativevec(cars, glm::vec3(0.0f)),
      playerpos(cars, glm::vec3(0.0f)),
      triggerpos(cars, glm::vec3(0.0f)),
      checkfirstdist(cars, 0.0f),
      magnitude(cars, 0.0f),
      currentspeed(cars, 0.0f),
      topspeed(cars, 0.0f),
      newsteer(cars, 0.0f),
      turnspeed(cars, 0.0f),
      playerdist(cars, 0.0f),
      triggerdist(cars, 0.0f) {}

void AIBehaviour::execute(std::size_t i, glm::vec3 position) {
  triggerdist[i] = engine::vectors_equal(triggerpos[i], no_trigger) ? 0.0f : engine::distance(triggerpos[i], position);
  checkfirstdist[i] = engine::distance(position, targetnodepos[i]);
  playerdist[i] = engine::distance(position, playerpos[i]);
  const float length = glm::length(relativevec[i]);
  // A zero vector is left as it is, which avoids a division by zero and gives a steering angle of
  // 0 below.
  if (length > 0) relativevec[i] /= length;
  // The sine of the angle to the target, scaled to ±50 degrees.
  const float unit_length = glm::length(relativevec[i]);
  // A target at (3, 0, 4) in the car's frame normalises to (0.6, 0, 0.8) and gives 30 degrees.
  newsteer[i] = unit_length > 0 ? 50 * relativevec[i].x / unit_length : 0.0f;
  currentspeed[i] = magnitude[i] * engine::speed_factor;
  // The cap keeps the direction and converts topspeed back to metres per second. currentspeed
  // keeps the value from before the cap, so it can read above topspeed for a frame.
  if (currentspeed[i] > topspeed[i]) velocity[i] = engine::normalized(velocity[i]) * (topspeed[i] / engine::speed_factor);
}

// The pool in pool order, then the cars placed by the designer (dormant ones too) in scene order,
// so that those drive as well; the pool's templates are left out, and cars created later are not
// covered.
void Kr_AI_Multi_thread::on_start() {
  if (!spawnmanager) spawnmanager = world().find_component<KrSpawnManager>();
  vehicleslist.clear();
  std::vector<engine::Ref<engine::SceneObject>> templates;
  if (spawnmanager) {
    vehicleslist.assign(spawnmanager->SpawnedVeh.begin(), spawnmanager->SpawnedVeh.end());
    templates.assign(spawnmanager->vehicles.begin(), spawnmanager->vehicles.end());
  }
  // This search also finds the pooled cars, so they are compared with the list first; a car listed
  // twice would have its results and velocity written twice.
  for (KrVehicleAI* car : world().find_components<KrVehicleAI>(true)) {
    const auto is_car = [&](const engine::Ref<engine::SceneObject>& entry) { return entry == &car->object(); };
    if (std::none_of(vehicleslist.begin(), vehicleslist.end(), is_car) &&
        std::none_of(templates.begin(), templates.end(), is_car))
      vehicleslist.emplace_back(&car->object());
  }
}

void Kr_AI_Multi_thread::tick() {
  const std::size_t n = vehicleslist.size();
  AIBehaviour job(n);
  std::vector<engine::Transform*> transforms(n, nullptr);
  // A pedestrian job runs and completes here, before the car arrays are filled.

  for (std::size_t i = 0; i < n; ++i) {
    engine::SceneObject& car = *vehicleslist[i];
    const KrVehicleAI& ai = *engine::Ref<KrVehicleAI>(car.get_component<KrVehicleAI>());
    const engine::RigidBody* body = car.get_component<engine::RigidBody>();
    // Without a target node, checkfirstdist comes out as the distance to the world origin;
    // playerdist does the same without a player.
    job.targetnodepos[i] = ai.TargetNode ? ai.Tar : glm::vec3(0.0f);
    job.checkfirstdist[i] = ai.checkfirstdist;
    job.currentspeed[i] = ai.currentspeed;
    job.topspeed[i] = ai.topspeed;
    job.velocity[i] = body ? body->velocity() : glm::vec3(0.0f);
    job.magnitude[i] = glm::length(job.velocity[i]);
    job.relativevec[i] = ai.relativevec;
    job.newsteer[i] = ai.newsteer;
    job.turnspeed[i] = ai.turnspeed;
    job.playerdist[i] = ai.playerdist;
    job.playerpos[i] = ai.player ? ai.player->transform().position() : glm::vec3(0.0f);
    job.triggerpos[i] = ai.TriggerObject ? ai.TriggerObject->transform().position() : no_trigger;
    transforms[i] = &car.transform();
  }

  job.deltatime = world().time().frame_time();
  // The lambda holds job by reference and transforms is a local, so complete() has to wait here
  // before either goes out of scope.
  engine::schedule_parallel_for(transforms, [&job](std::size_t i, engine::TransformAccess& t) {
    job.execute(i, t.position());
  }).complete();

  for (std::size_t i = 0; i < n; ++i) {
    engine::SceneObject& car = *vehicleslist[i];
    KrVehicleAI& ai = *engine::Ref<KrVehicleAI>(car.get_component<KrVehicleAI>());
    ai.checkfirstdist = job.checkfirstdist[i];
    ai.currentspeed = job.currentspeed[i];
    ai.relativevec = job.relativevec[i];
    ai.newsteer = job.newsteer[i];
    ai.playerdist = job.playerdist[i];
    ai.TriggerDistance = job.triggerdist[i];
    // While returntriggerstay is set the body's velocity is left alone, so the topspeed cap does
    // not reach it from here.
    if (auto* body = car.get_component<engine::RigidBody>(); body && !ai.returntriggerstay)
      body->set_velocity(job.velocity[i]);
  }
}
