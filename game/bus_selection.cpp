/*
 * Turns each button press into an index and switches a whole set of objects by comparing positions
 * with it. Model and livery are separate choices: neither handler reads or changes the other's
 * objects. Both run over the real set and the preview set, so the two stay in step.
 */
#include "game/bus_selection.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

REGISTER_COMPONENT(BusSelectionScript);
REGISTER_COMPONENT(PreviewTurntable);

// The order vallvo, scanaya, benzz is what the model numbers in the button handlers rely on. It
// differs from the lamp fields, where Benzz comes second.
std::array<BusSelectionScript::Part*, 3> BusSelectionScript::models(bool preview) {
  if (preview) return {&vallvodummy, &scanayadummy, &benzzdummy};
  return {&vallvo, &scanaya, &benzz};
}

std::array<BusSelectionScript::Part*, 15> BusSelectionScript::liveries(bool preview) {
  if (preview)
    return {&kalladavallvodummy, &kalladascanayadummy, &kalladabenzzdummy, &SSRvallvodummy, &SSRscanayadummy,
            &SSRbenzzdummy, &VLRvallvodummy, &VLRscanayadummy, &VLRbenzzdummy, &orongevallvodummy,
            &orongescanayadummy, &orongebenzzdummy, &MorningMoonvallvodummy, &MorningMoonscanayadummy,
            &MorningMoonbenzzdummy};
  return {&kalladavallvo, &kalladascanaya, &kalladabenzz, &SSRvallvo, &SSRscanaya, &SSRbenzz, &VLRvallvo,
          &VLRscanaya, &VLRbenzz, &orongevallvo, &orongescanaya, &orongebenzz, &MorningMoonvallvo,
          &MorningMoonscanaya, &MorningMoonbenzz};
}

void BusSelectionScript::choose_model(int model) {
  for (bool preview : {false, true}) {
    const auto parts = models(preview);
    for (int m = 0; m < 3; ++m) (*parts[static_cast<std::size_t>(m)])->set_active(m == model);
  }
}

void BusSelectionScript::choose_livery(int livery) {
  for (bool preview : {false, true}) {
    const auto parts = liveries(preview);
    // Three models per livery, so i / 3 is the livery: i = 7 is VLRscanaya and 7 / 3 = 2 matches
    // VLRpressed. The livery goes live for all three models at once.
    for (int i = 0; i < 15; ++i) (*parts[static_cast<std::size_t>(i)])->set_active(i / 3 == livery);
  }
}

void BusSelectionScript::onvallvopressed() { choose_model(0); }
void BusSelectionScript::onscanayapressed() { choose_model(1); }
void BusSelectionScript::onbenzzpressed() { choose_model(2); }
void BusSelectionScript::kalladapressed() { choose_livery(0); }
void BusSelectionScript::SSRpressed() { choose_livery(1); }
void BusSelectionScript::VLRpressed() { choose_livery(2); }
void BusSelectionScript::Orongepressed() { choose_livery(3); }
void BusSelectionScript::MorningMoonpressed() { choose_livery(4); }

// Scaling by the frame time keeps the speed independent of the frame rate; at 20 degrees per
// second a full turn takes 18 seconds.
void PreviewTurntable::tick() { transform().rotate({0.0f, degrees_per_second * engine::frame_time(), 0.0f}); }
