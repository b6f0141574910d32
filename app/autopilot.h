#pragma once
// A driver for the bus that uses only the player's controls: it presses the on-screen buttons by
// name (start, key, gear, accelerator, brake) and turns the steering control (the virtual
// "Horizontal" axis), as a person would. It follows the level's route (an object named "BusRoute"
// whose children are the route points, in order), slows for bends and the goal, and brakes for
// anything solid ahead.
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace app {

class Autopilot {
 public:
  // Called before each frame.
  void drive(engine::World& world);
  const std::string& state() const { return state_; }

 private:
  enum class Phase { find_bus, start, key_on, gear, driving, stopped };

  bool find_route(engine::World& world);
  void set_pedal(engine::World& world, const std::string& button, bool& held, bool want);
  void steer_and_pace(engine::World& world);
  // Distance along the route from the point nearest to `position` to its end, and the point
  // `ahead` metres further on.
  glm::vec3 point_ahead(glm::vec3 position, float ahead, float& remaining, float& bend_degrees);

  Phase phase_ = Phase::find_bus;
  int wait_frames_ = 0;
  bool accelerating_ = false;
  bool braking_ = false;
  std::size_t progress_ = 0;
  std::vector<glm::vec3> route_;
  engine::SceneObject* bus_ = nullptr;
  std::string state_ = "looking for the bus";
};

}  // namespace app
