#pragma once
// Pair bookkeeping of the contact callbacks. Each step the physics world feeds in the
// narrow-phase contacts of the step just taken; the tracker compares the set of touching collider
// pairs with the previous step's and says what to report. Colliders are named by serial so that a
// pair whose collider left the world (or changed its part) simply stops matching: no exit for it.
#include "engine/physics/contacts.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Collider;

class ContactTracker {
 public:
  struct Side {
    Collider* collider;
    std::uint64_t serial;
  };
  struct Pair {
    Side first, second;  // first.serial < second.serial
    bool trigger;
    std::vector<ContactPoint> contacts;  // normals point from second toward first
  };
  enum class Kind { trigger_enter, trigger_stay, trigger_exit, collision_enter };
  struct Event {
    Kind kind;
    const Pair* pair;  // valid until the next begin_step (the sets swap there)
  };

  void begin_step();
  // One contact point of the step; `toward_a` has its normal pointing from b toward a.
  void add(Side a, Side b, bool trigger, ContactPoint toward_a);
  // Exits first (trigger pairs that no longer touch), then for each current pair in the order
  // Bullet found them: a trigger pair's enter (when new) and its stay, or a solid pair's
  // collision enter (when new).
  const std::vector<Event>& end_step();
  const std::vector<Pair>& pairs() const { return current_; }  // of the last step
  void clear();

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
  };
  static Key key(const Pair& p) { return {p.first.serial, p.second.serial}; }

  std::vector<Pair> previous_, current_;
  std::unordered_map<Key, std::size_t, KeyHash> previous_index_, current_index_;
  std::vector<Event> events_;
};

}  // namespace engine
