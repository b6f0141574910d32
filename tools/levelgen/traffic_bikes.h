#pragma once
// Motorcycles: the traffic bike (two wheel colliders, a front sensor trigger and the motorcycle
// controller in its traffic mode, tagged "AIBike", with a rider figure) and the rideable bike (the
// controller in its ridden mode on two suspension wheels, with its rider input).
#include "tools/levelgen/scene_writer.h"

namespace levelgen {

// Adds a traffic bike standing on the road at `pose` (the root sits at road level), riding toward
// `target_node` (an object carrying KrNodeManager; 0 leaves the target empty). The spawner sets
// its distance from the player; the bike switches itself off until then. Returns the bike's root.
int add_traffic_bike(SceneWriter& w, const Pose& pose, int target_node, int parent = 0);

// Adds a rideable bike standing on the ground at `pose` (the root sits at ground level), its rider
// input live. Returns the bike's root.
int add_rideable_bike(SceneWriter& w, const Pose& pose);

// A seated rider of simple shapes on `parent`, whose origin is at ground level under the seat.
int add_rider_figure(SceneWriter& w, int parent, glm::vec4 jacket);

}  // namespace levelgen
