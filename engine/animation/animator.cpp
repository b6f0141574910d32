/*
 * Plays keyframed clips by layer and writes the sampled local positions and rotations to scene
 * objects. play() only leaves a request on a layer; update() takes it up, advances the layer's
 * time and has apply() sample the tracks. The objects behind the tracks are looked up by name and
 * cached per state. Enabled animators are registered with the world's animation service, which
 * passes them the frame time.
 */
#include "engine/animation/animator.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

#include <algorithm>
#include <tuple>

namespace engine {

REGISTER_COMPONENT(Animator);

namespace {

// The keys of a sorted list around time t and how far t lies from the first toward the second;
// before the first key and after the last the nearest key holds.
template <class Key>
struct Bracket {
  // References into the key list, valid only while that list is unchanged.
  const Key& from;
  const Key& to;
  float fraction;
};

template <class Key>
Bracket<Key> bracket(const std::vector<Key>& keys, float t) {
  // Finds the first key later than t; the list must be sorted and not empty. With keys at 0, 1 and
  // 3 and t = 2, the result runs from key 1 to key 3 at fraction 0.5. Since before.time <= t <
  // next->time, the division below cannot be by zero, even with duplicate times.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Key& k) { return time < k.time; });
  if (next == keys.begin()) return {keys.front(), keys.front(), 0.0f};
  if (next == keys.end()) return {keys.back(), keys.back(), 0.0f};
  const Key& before = *(next - 1);
  return {before, *next, (t - before.time) / (next->time - before.time)};
}

}  // namespace

// Reads only the last key of each list, so it relies on keys sorted by time. A state without keys
// has length 0.
float AnimationState::length() const {
  float last = 0.0f;
  for (const AnimationTrack& track : tracks) {
    if (!track.position.empty()) last = std::max(last, track.position.back().time);
    if (!track.rotation.empty()) last = std::max(last, track.rotation.back().time);
  }
  return last;
}

void Animator::play(std::string_view state, int layer, float normalized_time) {
  const int index = find_state(state);
  if (index < 0 || layer < 0) {
    log_warning("animator on {}: no state {} on layer {}", object().name(), state, layer);
    return;
  }
  // Layers appear on demand: playing on layer 2 first also creates layers 0 and 1, which stay at
  // state -1 and are skipped by update().
  if (layers_.size() <= static_cast<std::size_t>(layer)) layers_.resize(static_cast<std::size_t>(layer) + 1);
  // A second play() before the next update replaces this request.
  layers_[static_cast<std::size_t>(layer)].pending = std::pair{index, normalized_time};
}

AnimatorStateInfo Animator::current_state(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return {};
  const Layer& l = layers_[static_cast<std::size_t>(layer)];
  // The states list is public and may have shrunk since the layer began, so the index is checked
  // again. A pending play is not reported until update() takes it up.
  if (l.state < 0 || static_cast<std::size_t>(l.state) >= states.size()) return {};
  return {states[static_cast<std::size_t>(l.state)].name, l.normalized_time};
}

void Animator::update(float dt) {
  // A changed number of states drops the cached targets of every state; target_of() finds them
  // again.
  if (targets_.size() != states.size()) targets_.assign(states.size(), {});
  for (Layer& layer : layers_) {
    if (layer.pending) {
      // The switch happens at the start of this update; the new state then runs for the whole dt.
      std::tie(layer.state, layer.normalized_time) = *layer.pending;
      layer.pending.reset();
    }
    if (layer.state < 0 || static_cast<std::size_t>(layer.state) >= states.size()) continue;
    // Layer time is a fraction of the clip: with a length of 2 seconds, a dt of 0.5 adds 0.25.
    const float length = states[static_cast<std::size_t>(layer.state)].length();
    // A clip without duration is over once it has been shown.
    layer.normalized_time = length > 0.0f ? layer.normalized_time + dt / length : std::max(layer.normalized_time, 1.0f);
    apply(layer.state, layer.normalized_time);
  }
}

void Animator::apply(int state, float normalized_time) {
  const AnimationState& s = states[static_cast<std::size_t>(state)];
  // At normalized time 2.25 a looping state samples at 0.25, while any other holds its end at 1.
  const float progress = s.loop ? repeat(normalized_time, 1.0f) : std::clamp(normalized_time, 0.0f, 1.0f);
  const float t = progress * s.length();
  for (std::size_t i = 0; i < s.tracks.size(); ++i) {
    const AnimationTrack& track = s.tracks[i];
    SceneObject* target = target_of(state, i);
    if (!target) continue;
    if (!track.position.empty()) {
      const auto k = bracket(track.position, t);
      target->transform().set_local_position(lerp(k.from.value, k.to.value, k.fraction));
    }
    if (!track.rotation.empty()) {
      const auto k = bracket(track.rotation, t);
      // Euler angles become rotations before blending, so the blend runs between orientations and
      // not angle by angle.
      target->transform().set_local_rotation(slerp(from_euler(k.from.euler), from_euler(k.to.euler), k.fraction));
    }
  }
}

SceneObject* Animator::target_of(int state, std::size_t track) {
  auto& targets = targets_[static_cast<std::size_t>(state)];
  const auto& tracks = states[static_cast<std::size_t>(state)].tracks;
  // A size mismatch means the tracks were not looked up yet or their number changed. Names that
  // match nothing are cached as empty too, so the warning is not repeated every frame. Renaming an
  // object or a track's target does not trigger a new search.
  if (targets.size() != tracks.size()) {
    targets.assign(tracks.size(), {});
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      for (SceneObject* o : object().hierarchy())
        if (o->name() == tracks[i].target) {
          targets[i] = Ref<SceneObject>(o);
          break;
        }
      if (!targets[i])
        log_warning("animator on {}: no object {} for state {}", object().name(), tracks[i].target,
                    states[static_cast<std::size_t>(state)].name);
    }
  }
  return targets[track].get();
}

int Animator::find_state(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  // With duplicate names the first state wins; -1 means none.
  return -1;
}

void Animator::on_enable() { world().service<AnimationSystem>().add(*this); }

void Animator::on_disable() {
  if (auto* system = world().find_service<AnimationSystem>()) system->remove(*this);
}

void AnimationSystem::add(Animator& animator) {
  // An animator listed twice would advance twice per frame.
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.push_back(&animator);
}

void AnimationSystem::animate(float dt) {
  for (Animator* animator : animators_) animator->update(dt);
}

}  // namespace engine
