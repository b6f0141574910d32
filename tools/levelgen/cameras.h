#pragma once
// The three camera set-ups of a driving level and the camera and rotation buttons that switch them.
#include "tools/levelgen/bus.h"
#include "tools/levelgen/scene_writer.h"

namespace levelgen {

struct CameraRigs {
  int main_rig = 0;    // MainCameraRig: the chase camera
  int driver_cam = 0;  // DriverCam: a camera at the driver's eye, under the bus root
  int orbit_rig = 0;   // OrbitRig: the turning pivot, with its camera as a child
};

// All three dormant (the start button brings the main rig live), each framing the bus at bus_pose.
CameraRigs add_camera_rigs(SceneWriter& w, const BusParts& bus, const Pose& bus_pose);

// The camera button of each set-up (only the main one live) and the two orbit rotation buttons.
void add_camera_buttons(SceneWriter& w, int driving_canvas, const CameraRigs& rigs);

}  // namespace levelgen
