#pragma once
// Runs the wheel colliders of a world inside the physics sub-steps, all wheels of one body
// together. Once per fixed step it regroups the wheels by body, takes their settings, inputs and
// mounts, and casts their rays; the later sub-steps of that step follow the ground planes found.
#include "engine/core/service.h"
#include "engine/physics/physics_world.h"

#include <vector>

namespace engine {

class RigidBody;
class WheelCollider;
struct WheelModel;

class WheelSystem : public Service, public PhysicsWorld::SubstepHandler {
 public:
  explicit WheelSystem(World& world);

  void add(WheelCollider& wheel);
  void remove(WheelCollider& wheel);

  void before_step() override;
  void substep(float h) override;

 private:
  struct Group {
    RigidBody* body;
    std::vector<WheelModel*> models;
    bool inputs_changed;
    bool rays_cast;  // this fixed step
  };
  void solve(Group& group, float h);

  PhysicsWorld& physics_;
  std::vector<WheelCollider*> wheels_;
  std::vector<Group> groups_;
  bool registered_ = false;
};

}  // namespace engine
