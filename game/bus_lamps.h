#pragma once
// The 30 lamp objects of the bus: an unlit and a glowing lamp per model and livery. Brake and gear
// buttons switch all of them; the pairs of the models and liveries not chosen sit under dormant
// objects, so switching them shows nothing.
#include "engine/core/component.h"

// Field order: per model (vallvo, Benzz, Scanaya) its five unlit lamps, then its five glowing ones;
// liveries in the order kallada, ssr, VLR, oroange, MorningMoon.
#define BUS_LAMP_FIELDS                                                                        \
  vallvokallada, vallvossr, vallvoVLR, vallvooroange, vallvoMorningMoon, vallvokalladaGlow,    \
      vallvossrGlow, vallvoVLRGlow, vallvooroangeGlow, vallvoMorningMoonGlow, Benzzkallada,    \
      Benzzssr, BenzzVLR, Benzzoroange, BenzzMorningMoon, BenzzkalladaGlow, BenzzssrGlow,      \
      BenzzVLRGlow, BenzzoroangeGlow, BenzzMorningMoonGlow, Scanayakallada, Scanayassr,        \
      ScanayaVLR, Scanayaoroange, ScanayaMorningMoon, ScanayakalladaGlow, ScanayassrGlow,      \
      ScanayaVLRGlow, ScanayaoroangeGlow, ScanayaMorningMoonGlow

class BusLamps {
 public:
  using Lamp = engine::Ref<engine::SceneObject>;
  Lamp BUS_LAMP_FIELDS;

 protected:
  // For each model in turn: its glowing lamps to `glow`, then its unlit lamps to the opposite.
  void switch_model_by_model(bool glow);
  // All fifteen glowing lamps to `glow`, then all fifteen unlit lamps to the opposite.
  void switch_all_glow_then_unlit(bool glow);

 private:
  // Lamps of model m (0 vallvo, 1 Benzz, 2 Scanaya); unlit or glowing, in livery order.
  void switch_group(int model, bool glowing, bool live);
};
