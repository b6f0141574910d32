#pragma once
// Test scenes of the kit, one per behaviour, opened with `busgame --scene <file>`.
#include <string>

namespace levelgen {

// A ground with a few obstacles and a loop road, a rideable motorcycle tagged "Player" driven from
// the keyboard (arrows or WASD, space to brake) and followed by a chase camera, and two traffic
// motorcycles riding the loop.
std::string write_kit_motorcycle_scene();

}  // namespace levelgen
