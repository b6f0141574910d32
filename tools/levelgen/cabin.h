#pragma once
// The bus's cabin: indicator lamps and a door on each model, the cabin row of the driving canvas
// (indicators, horn, door open/close) and the engine-sound swaps of the two pedals.
#include "tools/levelgen/bus.h"
#include "tools/levelgen/scene_writer.h"

#include <array>
#include <string>

namespace levelgen {

struct BusCabin {
  // Per model, in bus_models order.
  std::array<int, 3> left_indicators{}, right_indicators{};
  std::array<int, 3> doors{};  // each carries the door animator and its Vallvoanimations
};

// Under each model: IndicatorLeft and IndicatorRight (dormant, blinking inside) and Doors.
BusCabin add_bus_cabin(SceneWriter& w, const BusParts& bus);

// The cabin row on the driving canvas, each control with its component and bindings.
void add_cabin_buttons(SceneWriter& w, int driving_canvas, const BusParts& bus, const BusCabin& cabin);

// The throttle and reversing sound swaps on the two pedal buttons, added to their bindings.
void add_pedal_sounds(SceneWriter& w, const BusParts& bus, int accelerator_pedal, int reverse_pedal);

// A button with no bindings yet, for controls bound on press and release as well as on click;
// fill on_press, on_release and on_click through w.fields(id, "Button").
int canvas_button(SceneWriter& w, int parent, const std::string& name, const std::string& label, Json place,
                  bool active = true);

}  // namespace levelgen
