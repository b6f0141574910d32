// Where the traffic car steers: its target node, or the overtaking manoeuvre around the object it
// follows (swing out, pass, skip to the next node, steer back into the lane).
#include "traffic/vehicle_ai.h"

#include <cmath>

namespace {
// Lateral distance from the overtaken object below which the car counts as back in its lane.
constexpr float lane_return_offset = 2.87f;
constexpr float lane_return_steer = 15;
}  // namespace

void KrVehicleAI::steering_target() {
  // 1. Back into the lane after an overtake, steering against the side the car swung out to.
  if (alignwithroad) {
    if (prevouisOvertakedObject) {
      const engine::Transform& passed = prevouisOvertakedObject->transform();
      triggerside = glm::dot(passed.right(), passed.position() - transform().position());
      if (std::abs(triggerside) >= lane_return_offset) steerang = steersign >= 0 ? -lane_return_steer : lane_return_steer;
      else alignwithroad = false;
    } else {
      alignwithroad = false;
    }
  }
  // 2. Plain path following.
  if (!UseSmartAvoidMethod) {
    Speedmodifier = 1;
    Tar = TargetNode->transform().position();
    steerang = newsteer;
    return;
  }
  // 3. No manoeuvre on.
  if (!EnableAvoid) {
    Tar = TargetNode->transform().position();
    if (!alignwithroad) steerang = newsteer;
    return;
  }
  // 5. A manoeuvre without an object to pass changes nothing.
  if (!TriggerObject) return;
  // 4. The manoeuvre. The target keeps following the path: left where it was, it would fall behind
  // the car, which then steers back toward it, and the node check, measuring to it, would run
  // through the nodes while the car is near it.
  Tar = TargetNode->transform().position();
  if (!alignwithroad) {
    steerang = 0;
    sidedot = lateral_offset(TriggerObject->transform().position());
    if (std::abs(sidedot) < StartManueverDot) manuever = true;
    if (manuever) {
      if (!TargetNode->OverTakeNode) {
        EnableAvoid = manuever = dontalterspeed = false;
        return;
      }
      // Swing out at a fixed angle while the object is nearly straight ahead.
      if (TargetNode->OverTakeType == "Right") steerang = currentspeed < ShiftSteerSpeed ? LowShiftSpeed : HighShiftSpeed;
      else if (TargetNode->OverTakeType == "Left") steerang = currentspeed < 10 ? -LowShiftSpeed : -HighShiftSpeed;
    }
    if (std::abs(sidedot) > StopManueverDot) {
      manuever = false;
      steerang = newsteer;
    }
  }
  prevouisOvertakedObject = TriggerObject;
  Speedmodifier = 200;
  Triggerfwddot = forward_offset(prevouisOvertakedObject->transform().position());
  if (Triggerfwddot < -overtakedistance) {  // passed, and far enough behind
    if (TargetNode->NextNode) {
      TargetNode = TargetNode->NextNode;
      EnableAvoid = CopySpeed = false;
      dontalterspeed = alignwithroad = true;
    } else {
      object().set_active(false);
    }
  }
}
