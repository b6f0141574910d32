#pragma once
// The selection phase of a driving level: the model and livery buttons switch the real bus and its
// preview copy together, and the preview turns on a turntable.
#include "engine/core/component.h"

#include <array>

// Field order: the real models, the preview models, then the fifteen real liveries and the fifteen
// preview liveries, each livery for the models vallvo, scanaya, benzz in turn.
class BusSelectionScript : public engine::Component {
 public:
  COMPONENT(BusSelectionScript)
  using Part = engine::Ref<engine::SceneObject>;
  Part vallvo, scanaya, benzz;
  Part vallvodummy, scanayadummy, benzzdummy;
  Part kalladavallvo, kalladascanaya, kalladabenzz, SSRvallvo, SSRscanaya, SSRbenzz, VLRvallvo, VLRscanaya,
      VLRbenzz, orongevallvo, orongescanaya, orongebenzz, MorningMoonvallvo, MorningMoonscanaya,
      MorningMoonbenzz;
  Part kalladavallvodummy, kalladascanayadummy, kalladabenzzdummy, SSRvallvodummy, SSRscanayadummy,
      SSRbenzzdummy, VLRvallvodummy, VLRscanayadummy, VLRbenzzdummy, orongevallvodummy, orongescanayadummy,
      orongebenzzdummy, MorningMoonvallvodummy, MorningMoonscanayadummy, MorningMoonbenzzdummy;
  FIELDS(vallvo, scanaya, benzz, vallvodummy, scanayadummy, benzzdummy, kalladavallvo, kalladascanaya,
         kalladabenzz, SSRvallvo, SSRscanaya, SSRbenzz, VLRvallvo, VLRscanaya, VLRbenzz, orongevallvo,
         orongescanaya, orongebenzz, MorningMoonvallvo, MorningMoonscanaya, MorningMoonbenzz,
         kalladavallvodummy, kalladascanayadummy, kalladabenzzdummy, SSRvallvodummy, SSRscanayadummy,
         SSRbenzzdummy, VLRvallvodummy, VLRscanayadummy, VLRbenzzdummy, orongevallvodummy,
         orongescanayadummy, orongebenzzdummy, MorningMoonvallvodummy, MorningMoonscanayadummy,
         MorningMoonbenzzdummy)

  void onvallvopressed();
  void onscanayapressed();
  void onbenzzpressed();
  void kalladapressed();
  void SSRpressed();
  void VLRpressed();
  void Orongepressed();
  void MorningMoonpressed();
  METHODS(onvallvopressed, onscanayapressed, onbenzzpressed, kalladapressed, SSRpressed, VLRpressed,
          Orongepressed, MorningMoonpressed)

 private:
  // Model 0 vallvo, 1 scanaya, 2 benzz: the real models in field order, then the preview ones.
  void choose_model(int model);
  // Livery 0 kallada .. 4 MorningMoon: the fifteen real livery objects, then the fifteen preview ones.
  void choose_livery(int livery);
  std::array<Part*, 3> models(bool preview);
  std::array<Part*, 15> liveries(bool preview);
};

// Turns its object about the vertical axis: the preview bus's stand.
class PreviewTurntable : public engine::Component {
 public:
  COMPONENT(PreviewTurntable)
  float degrees_per_second = 20.0f;
  FIELDS(degrees_per_second)
  void tick() override;
};
