#pragma once
// A small animator: named states, each a clip of keyframed local poses of objects found by name
// under the animator's object. play() takes effect at the next animation update, which the
// animation service runs once per frame after the ticks and before the late ticks. Each layer
// plays one state; a later layer overwrites what an earlier one wrote to the same object.
#include "engine/core/component.h"
#include "engine/core/service.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct PositionKey {
  float time = 0.0f;  // seconds from the start of the clip
  glm::vec3 value{0.0f};
  RECORD_FIELDS(time, value)
};

struct RotationKey {
  float time = 0.0f;
  glm::vec3 euler{0.0f};  // degrees
  RECORD_FIELDS(time, euler)
};

// The keys of one object: `target` is the name of the animator's object or of one of its
// descendants (the first in depth-first order). A track without keys of a kind leaves that part
// of the pose alone; between keys values are interpolated, outside them the nearest key holds.
struct AnimationTrack {
  std::string target;
  std::vector<PositionKey> position;
  std::vector<RotationKey> rotation;
  RECORD_FIELDS(target, position, rotation)
};

struct AnimationState {
  std::string name;
  bool loop = false;  // otherwise the last pose holds
  std::vector<AnimationTrack> tracks;
  RECORD_FIELDS(name, loop, tracks)

  // The time of the latest key.
  float length() const;
};

struct AnimatorStateInfo {
  std::string name;              // empty while the layer plays nothing
  float normalized_time = 0.0f;  // 1 per run through the clip; keeps growing past 1 when not looping
  bool is_name(std::string_view state) const { return name == state; }
};

class Animator : public Component {
 public:
  COMPONENT(Animator)
  std::vector<AnimationState> states;
  FIELDS(states)

  // Switches the layer to the state at the next animation update, from the given point of the
  // clip. An unknown state is logged and ignored.
  void play(std::string_view state, int layer = 0, float normalized_time = 0.0f);
  // What the layer plays since the last update.
  AnimatorStateInfo current_state(int layer = 0) const;
  bool has_state(std::string_view state) const { return find_state(state) >= 0; }

  // Applies pending plays, advances every layer by dt and writes the poses.
  void update(float dt);

  void on_enable() override;
  void on_disable() override;

 private:
  struct Layer {
    int state = -1;
    float normalized_time = 0.0f;
    std::optional<std::pair<int, float>> pending;  // state, normalized time
  };
  int find_state(std::string_view name) const;
  void apply(int state, float normalized_time);
  SceneObject* target_of(int state, std::size_t track);

  std::vector<Layer> layers_;
  // Objects of each state's tracks, found on first use.
  std::vector<std::vector<Ref<SceneObject>>> targets_;
};

// Updates the enabled animators of live objects, in the order they came live.
class AnimationSystem : public Service {
 public:
  using Service::Service;
  void add(Animator& animator);
  void remove(Animator& animator) { std::erase(animators_, &animator); }
  void animate(float dt) override;
  void scene_unloaded() override { animators_.clear(); }

 private:
  std::vector<Animator*> animators_;
};

}  // namespace engine
