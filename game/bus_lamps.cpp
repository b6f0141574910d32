/*
 * Lines the named lamp fields up in one array, so that model and state become an index range.
 */
#include "game/bus_lamps.h"

#include <array>

#define BUS_LAMP_ADDRESS(lamp) &lamp,

void BusLamps::switch_group(int model, bool glowing, bool live) {
  // Position in BUS_LAMP_FIELDS is the index here, so reordering that list changes which lamps a
  // group switches.
  const std::array<Lamp*, 30> lamps{ENGINE_FOR_EACH(BUS_LAMP_ADDRESS, BUS_LAMP_FIELDS)};
  // Each model has ten consecutive lamps: five unlit, then five glowing.
  const int first = model * 10 + (glowing ? 5 : 0);
  // Model 1 glowing gives first = 15, so 15 to 19 switch, BenzzkalladaGlow to
  // BenzzMorningMoonGlow.
  for (int i = first; i < first + 5; ++i) (*lamps[i])->set_active(live);
}

void BusLamps::switch_model_by_model(bool glow) {
  for (int model = 0; model < 3; ++model) {
    switch_group(model, true, glow);
    switch_group(model, false, !glow);
  }
}

void BusLamps::switch_all_glow_then_unlit(bool glow) {
  for (int model = 0; model < 3; ++model) switch_group(model, true, glow);
  for (int model = 0; model < 3; ++model) switch_group(model, false, !glow);
}
