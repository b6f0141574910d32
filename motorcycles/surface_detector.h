#pragma once
// Surface grip for a ridden motorcycle: per-surface presets matched by the tag of what the rear
// wheel stands on, and the forces and grip of a drift. Settings only; the controller applies them.
#include "engine/core/component.h"

#include <string>
#include <vector>

struct SurfacePreset {
  std::string SurfaceName = "Normal";
  std::string SurfaceTagName = "Untagged";
  float Dynamicfriction = 0.1f;  // the controller's CurrentFrictionForce on this surface
  float SideGrip = 0.1f;         // the floor the controller's SideGrip sinks to
  float MaxSideSlipForce = 0.00001f;
  float MaxFowardSlipForce = 0.0001f;
  float MaxSideRotationalForce = 0.00001f;
  RECORD_FIELDS(SurfaceName, SurfaceTagName, Dynamicfriction, SideGrip, MaxSideSlipForce, MaxFowardSlipForce,
                MaxSideRotationalForce)
};

class Ul_SurfaceDetector : public engine::Component {
 public:
  COMPONENT(Ul_SurfaceDetector)
  std::vector<SurfacePreset> SurfacePresets;
  float Driftfriction = 0.898989f;  // CurrentFrictionForce on a matching surface while drifting
  float SideGrip = 1;               // sideways velocity kept while drifting
  float MaxSideSlipForce = 1000;
  float MaxFowardSlipForce = 2000;
  float MaxSideRotationalForce = 1000;
  float RotationDifferenceLimit = 0.2511f;  // degrees per step below which a drift ends
  FIELDS(SurfacePresets, Driftfriction, SideGrip, MaxSideSlipForce, MaxFowardSlipForce, MaxSideRotationalForce,
         RotationDifferenceLimit)
};
