#pragma once
// The traffic test scene: a loop road driven both ways, a junction with lights where an avenue and
// a spur cross the loop, the avenue (where overtaking is allowed) ending in a turning circle, the
// spur in a dead end, and traffic cars on the lanes.
#include <string>

namespace levelgen {

std::string write_traffic_test_scene();

}  // namespace levelgen
