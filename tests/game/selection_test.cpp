// Bus and livery choice: the real bus and its preview switch together, models and liveries apart.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/bus_selection.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::World;

// Builds a real bus and a preview bus as parallel trees of models and liveries, ties them to the
// script's fields, then presses its buttons by method name. After a press the active flags of all
// models or liveries are flattened into one vector and compared with an expected vector built in
// the same order. That way an object switched by mistake fails the test just as one left
// unswitched does.
const char* const model_names[3] = {"vallvo", "scanaya", "benzz"};
// The position here is the livery index used all through the fixture and the tests: 3 is oronge in
// the field table, in the expected flags and in the list of buttons.
const char* const livery_names[5] = {"kallada", "SSR", "VLR", "oronge", "MorningMoon"};

// Two buses, real and preview, each with three models holding five liveries; authored as vallvo
// and kallada live.
struct Selection : ::testing::Test {
  World world;
  BusSelectionScript& script = world.create_object("UI_Selection").add_component<BusSelectionScript>();
  std::array<std::array<SceneObject*, 3>, 2> models{};                  // [preview][model]
  std::array<std::array<std::array<SceneObject*, 5>, 3>, 2> liveries{};  // [preview][model][livery]

  Selection() {
    for (int preview = 0; preview < 2; ++preview) {
      SceneObject& bus = world.create_object(preview ? "PreviewBus" : "PlayerBus");
      for (int m = 0; m < 3; ++m) {
        SceneObject& model = world.create_object(model_names[m], &bus);
        // Only index 0 starts live, at both levels. Dormant models also have their kallada
        // switched on, so each model already wears a livery when it is chosen.
        model.set_active(m == 0);
        models[preview][m] = &model;
        for (int l = 0; l < 5; ++l) {
          SceneObject& livery = world.create_object(livery_names[l], &model);
          livery.set_active(l == 0);
          liveries[preview][m][l] = &livery;
        }
      }
    }
    auto set = [](Ref<SceneObject>& field, SceneObject* o) { field = Ref<SceneObject>(o); };
    BusSelectionScript& s = script;
    Ref<SceneObject>* model_fields[2][3] = {{&s.vallvo, &s.scanaya, &s.benzz},
                                            {&s.vallvodummy, &s.scanayadummy, &s.benzzdummy}};
    // This table runs by livery and then model, the reverse of the liveries array, so the loop
    // below swaps the last two indices. SSRbenzz sits at [0][1][2] and receives liveries[0][2][1].
    Ref<SceneObject>* livery_fields[2][5][3] = {
        {{&s.kalladavallvo, &s.kalladascanaya, &s.kalladabenzz},
         {&s.SSRvallvo, &s.SSRscanaya, &s.SSRbenzz},
         {&s.VLRvallvo, &s.VLRscanaya, &s.VLRbenzz},
         {&s.orongevallvo, &s.orongescanaya, &s.orongebenzz},
         {&s.MorningMoonvallvo, &s.MorningMoonscanaya, &s.MorningMoonbenzz}},
        {{&s.kalladavallvodummy, &s.kalladascanayadummy, &s.kalladabenzzdummy},
         {&s.SSRvallvodummy, &s.SSRscanayadummy, &s.SSRbenzzdummy},
         {&s.VLRvallvodummy, &s.VLRscanayadummy, &s.VLRbenzzdummy},
         {&s.orongevallvodummy, &s.orongescanayadummy, &s.orongebenzzdummy},
         {&s.MorningMoonvallvodummy, &s.MorningMoonscanayadummy, &s.MorningMoonbenzzdummy}}};
    for (int p = 0; p < 2; ++p)
      for (int m = 0; m < 3; ++m) {
        set(*model_fields[p][m], models[p][m]);
        for (int l = 0; l < 5; ++l) set(*livery_fields[p][l][m], liveries[p][m][l]);
      }
  }

  // Own flags of both buses' models, or of every livery of both buses.
  std::vector<bool> model_flags() const {
    std::vector<bool> out;
    for (const auto& bus : models)
      for (const SceneObject* m : bus) out.push_back(m->active_self());
    return out;
  }
  // Gives 30 flags, with the livery changing fastest: preview, scanaya, oronge is at 15 + 5 + 3 =
  // 23. An object's own flag is read because a livery under a dormant model is not live, whatever
  // its own setting.
  std::vector<bool> livery_flags() const {
    std::vector<bool> out;
    for (const auto& bus : liveries)
      for (const auto& model : bus)
        for (const SceneObject* l : model) out.push_back(l->active_self());
    return out;
  }
  // Must loop in the order of model_flags, since the vectors are compared place by place. For
  // scanaya it gives false, true, false, twice over.
  static std::vector<bool> only_model(int chosen) {
    std::vector<bool> out;
    for (int p = 0; p < 2; ++p)
      for (int m = 0; m < 3; ++m) out.push_back(m == chosen);
    return out;
  }
  // Follows the loops of livery_flags; one livery in five is on, six flags in all.
  static std::vector<bool> only_livery(int chosen) {
    std::vector<bool> out;
    for (int p = 0; p < 2; ++p)
      for (int m = 0; m < 3; ++m)
        for (int l = 0; l < 5; ++l) out.push_back(l == chosen);
    return out;
  }
};

TEST_F(Selection, AModelButtonSwitchesBothBusesAndLeavesTheLiveriesAlone) {
  const char* buttons[3] = {"onvallvopressed", "onscanayapressed", "onbenzzpressed"};
  const std::vector<bool> liveries_before = livery_flags();
  // The authored model comes last, so that its button too has something to change.
  for (int chosen : {1, 2, 0}) {
    script.call_method(buttons[chosen]);
    EXPECT_EQ(model_flags(), only_model(chosen)) << buttons[chosen];
  }
  EXPECT_EQ(livery_flags(), liveries_before);
}

TEST_F(Selection, ALiveryButtonBeforeAnyModelButtonDressesAllThreeModelsOfBothBuses) {
  const char* buttons[5] = {"kalladapressed", "SSRpressed", "VLRpressed", "Orongepressed", "MorningMoonpressed"};
  for (int chosen : {3, 1, 4, 2, 0}) {
    script.call_method(buttons[chosen]);
    // No model button has been pressed, yet the livery must change on the two dormant models as
    // well, and the check below shows that vallvo stays the chosen one.
    EXPECT_EQ(livery_flags(), only_livery(chosen)) << buttons[chosen];
    EXPECT_EQ(model_flags(), only_model(0));
  }
}

TEST_F(Selection, AMissingModelEndsTheChoiceAtThatStep) {
  engine::LogCapture log;
  // The benzz button works through the real bus in order: it switches vallvo off, meets the empty
  // scanaya and stops. The real bus is left with no model live while the preview still shows
  // vallvo. The error ends up in the log and does not escape from call_method.
  script.scanaya.reset();
  script.call_method("onbenzzpressed");
  EXPECT_FALSE(models[0][0]->active_self());  // vallvo, switched before the gap
  EXPECT_FALSE(models[0][2]->active_self());  // benzz, after it: untouched
  EXPECT_TRUE(models[1][0]->active_self());   // the preview: untouched
  EXPECT_EQ(log.count_containing("null reference"), 1);
}

}  // namespace
