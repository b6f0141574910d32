#pragma once
// The player's bus: one body on six wheel colliders, three models with five liveries each, the 30
// lamps, the sound objects and the driving, brake and outcome components on the root.
#include "tools/levelgen/scene_writer.h"

#include <array>

namespace levelgen {

inline constexpr const char* bus_models[3] = {"vallvo", "Benzz", "Scanaya"};
inline constexpr const char* bus_liveries[5] = {"kallada", "ssr", "VLR", "oroange", "MorningMoon"};

struct BusParts {
  int root = 0;
  std::array<int, 6> wheel_colliders{};  // fr, fl, mr, ml, br, bl
  std::array<int, 30> lamps{};           // per model: five unlit, then five glowing
  std::array<int, 3> models{};
  std::array<std::array<int, 5>, 3> liveries{};
  int brake_sound = 0, engine_sound = 0, race_sound = 0, reverse_sound = 0, horn = 0;
};

// Outcome wiring the level gives the bus (0 = left empty, as in the template file).
struct BusOutcome {
  int success_panel = 0, fail_panel = 0, driving_canvas = 0;
};

BusParts add_bus(SceneWriter& w, const Pose& pose);
// The outcome components on the bus root, once the panels exist.
void add_outcome_components(SceneWriter& w, const BusParts& bus, const BusOutcome& outcome);

// Writes the 30 lamp references into a component's fields (Brakecode and the gear buttons).
void wire_lamps(Json& fields, const BusParts& bus);

}  // namespace levelgen
