#pragma once
// Level descriptions as data: one JSON file per level (content/levels/<letter>.json) read into a
// LevelDescription. A bad description is refused whole, with the file, the key and what was
// expected, e.g. "levels/b.json: junctions[1].kind: expected one of cross, tee_right, tee_left".
//
//   {"name": "B", "title": "First bend", "seed": 2,
//    "route": [[0, 0], [0, 150], [80, 230]],      road centre line (x, z), driven first to last
//    "road_width": 9, "corner_radius": 40,        bends rounded with that radius
//    "parked": [{"at": 90}, {"segment": 1, "along": 0.5}], "parked_spacing": 60,
//    "junctions": [{"at": 120, "kind": "cross", "arm_length": 80, "cycle": 30}],
//    "finish_obstacles": [{"at": 60, "side": "right"}],
//    "weather": "clear", "time_of_day": "noon",    also overcast, rain, fog; morning, evening, night
//    "traffic": {"cars": 10, "bikes": 4}}         pool sizes
//
// Only "name" and "route" are required; "at" is metres along the route after its corners are
// rounded. Unknown keys are errors, so that a misspelt key is never silently ignored.
#include "tools/levelgen/level.h"

#include <stdexcept>
#include <string>

namespace levelgen {

class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `file` names the description in messages.
LevelDescription parse_level_description(const std::string& text, const std::string& file);
LevelDescription load_level_description(const std::string& path);

// The sky, fog, ambient light and sun of a weather ("clear", "overcast", "fog", "rain") at a time
// of day ("morning", "noon", "evening", "night"); throws std::out_of_range for other names.
Environment environment_for(const std::string& weather, const std::string& time_of_day);

}  // namespace levelgen
