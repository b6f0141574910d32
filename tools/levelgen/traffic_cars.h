#pragma once
// Traffic cars: a small car, a saloon and a van, each one rigid body on four wheel colliders with
// visible wheels, a front sensor trigger and the traffic car controller, tagged "AIVehicle".
#include "tools/levelgen/scene_writer.h"

#include <vector>

namespace levelgen {

enum class CarKind { small_car, saloon, van };

// Adds a car of that kind standing on the road at `pose` (the root sits at road level), driving
// toward `target_node` (an object carrying KrNodeManager; 0 leaves the target empty). Returns
// the car's root.
int add_traffic_car(SceneWriter& w, CarKind kind, const Pose& pose, int target_node, int parent = 0);

struct CarPlacement {
  CarKind kind = CarKind::saloon;
  Pose pose;
  int target_node = 0;
};

// Places cars under one root object named "AI" at the origin, which is how traffic recognises
// traffic: cars outside it do not sense each other. Returns the root.
int add_traffic_cars(SceneWriter& w, const std::vector<CarPlacement>& cars);

}  // namespace levelgen
