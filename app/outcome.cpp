/*
 * Checks the outcome panels after a frame and keeps the first result with its time.
 */
#include "app/outcome.h"

#include "engine/core/world.h"
#include "game/missions.h"

namespace app {

void OutcomeWatch::sample(engine::World& world) {
  if (decided_at_) return;
  const auto live = [](const engine::Ref<engine::SceneObject>& panel) { return panel && panel->live(); };
  // Failure is looked for first, so it wins when both panels go live in one frame.
  for (auto* c : world.find_components<twosceneload>(true))
    if (live(c->gamefail)) outcome_ = "failure";
  if (outcome_ == "none")
    for (auto* c : world.find_components<Ontrigerstayy>(true))
      if (live(c->missioncomplete)) outcome_ = "success";
  if (outcome_ != "none") decided_at_ = world.time().frame_clock();
}

}  // namespace app
