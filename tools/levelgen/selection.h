#pragma once
// The selection phase of a driving level and the buttons of its outcome panels. At load the
// selection canvas and camera are live and show a preview bus turning on a stand; the driving
// canvas and the main camera are dormant until the start button.
#include "tools/levelgen/bus.h"
#include "tools/levelgen/scene_writer.h"

namespace levelgen {

struct SelectionTargets {
  int driving_canvas = 0;  // made dormant here; the start button brings it back
  int main_camera = 0;     // the driving camera rig, made dormant; 0 adds a plain chase camera
  Pose stage{{0.0f, 0.0f, -400.0f}};  // where the preview stands, away from the roads
};

struct SelectionParts {
  int canvas = 0, camera = 0, preview = 0, start_button = 0, main_camera = 0;
};

// The preview bus on its turntable with the three models and five liveries, the selection camera,
// and the selection canvas with the model, livery and start buttons, BusSelectionScript (all 36
// references) and StartButton.
SelectionParts add_selection_phase(SceneWriter& w, const BusParts& bus, const SelectionTargets& targets);

struct OutcomePanels {
  int canvas = 0;  // live from the start: Retryad requests its advert there
  int success = 0, fail = 0;
};

// Retryad on the panels' canvas, and Home, Levels and Retry on both panels plus Next Level on the
// success panel, for level `letter` ('A' to 'Z').
void add_outcome_buttons(SceneWriter& w, const OutcomePanels& panels, char letter);

}  // namespace levelgen
