#pragma once
// The parallel steering pass: once per frame, the distances, speeds and path steering angles of
// every traffic car are computed in one job on the worker threads instead of in each car's own
// tick, and written back into the cars.
#include "engine/core/component.h"
#include "traffic/spawning.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

// The car job's arrays, one element per car, and its element operation. "In" arrays are filled on
// the main thread before the job runs, "out" arrays are written by it (in/out both).
struct AIBehaviour {
  std::vector<glm::vec3> targetnodepos;  // in: the car's Tar, zero without a target node
  std::vector<glm::vec3> velocity;       // in/out: the body's velocity, capped to topspeed
  std::vector<glm::vec3> relativevec;    // in/out: the steering target in the car's frame, normalised
  std::vector<glm::vec3> playerpos;      // in: zero without a player
  std::vector<glm::vec3> triggerpos;     // in: (1, 1, 1) without a trigger object
  std::vector<float> checkfirstdist;     // out: metres to targetnodepos
  std::vector<float> magnitude;          // in: the body's speed, m/s
  std::vector<float> currentspeed;       // out: speed units
  std::vector<float> topspeed;           // in: speed units
  std::vector<float> newsteer;           // out: degrees, positive toward a target on the right
  std::vector<float> turnspeed;          // in: not used
  std::vector<float> playerdist;         // out: metres to playerpos
  std::vector<float> triggerdist;        // out: metres to triggerpos, 0 without a trigger object
  float deltatime = 0;                   // in: the frame time; not used

  // Every array sized to `cars`, cleared.
  explicit AIBehaviour(std::size_t cars);

  // Element i for the car standing at `position`: reads element i, writes element i of the out arrays.
  void execute(std::size_t i, glm::vec3 position);
};

class Kr_AI_Multi_thread : public engine::Component {
 public:
  COMPONENT(Kr_AI_Multi_thread)
  // The cars, dormant ones included, collected before the first frame: the spawn manager's pool,
  // then every other traffic car of the scene.
  std::vector<engine::Ref<engine::SceneObject>> vehicleslist;
  engine::Ref<KrSpawnManager> spawnmanager;  // empty: the first one in the scene
  FIELDS(vehicleslist, spawnmanager)

  void on_start() override;
  // Fill, schedule, complete, write back; the arrays live for this call only.
  void tick() override;
};
