/*
 * Turns one step's contact points into events by looking up each pair's key in the other step's
 * index. A step runs begin_step, add for each point, then end_step. Events point into both pair
 * vectors, so neither may change while events are being read.
 */
#include "engine/physics/contact_tracker.h"

namespace engine {

void ContactTracker::begin_step() {
  std::swap(previous_, current_);
  std::swap(previous_index_, current_index_);
  current_.clear();
  current_index_.clear();
  events_.clear();
}

void ContactTracker::add(Side a, Side b, bool trigger, ContactPoint toward_a) {
  if (b.serial < a.serial) {
    std::swap(a, b);
    toward_a.normal = -toward_a.normal;
  }
  // The index holds positions, since push_back may move the pairs; a repeated pair finds its slot
  // and only gains a contact.
  auto [it, inserted] = current_index_.try_emplace(Key{a.serial, b.serial}, current_.size());
  if (inserted) current_.push_back({a, b, trigger, {}});
  current_[it->second].contacts.push_back(toward_a);
}

const std::vector<ContactTracker::Event>& ContactTracker::end_step() {
  events_.clear();
  for (const Pair& p : previous_)
    if (p.trigger && !current_index_.contains(key(p))) events_.push_back({Kind::trigger_exit, &p});
  for (const Pair& p : current_) {
    bool is_new = !previous_index_.contains(key(p));
    if (p.trigger) {
      if (is_new) events_.push_back({Kind::trigger_enter, &p});
      events_.push_back({Kind::trigger_stay, &p});
    } else if (is_new) {
      events_.push_back({Kind::collision_enter, &p});
    }
  }
  return events_;
}

void ContactTracker::clear() {
  previous_.clear();
  current_.clear();
  previous_index_.clear();
  current_index_.clear();
  events_.clear();
}

}  // namespace engine
