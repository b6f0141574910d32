#pragma once
// Tells cheaply whether an object moved relative to an ancestor (or the world): it remembers the
// object pointers and local poses along the parent chain and compares them on the next look.
#include "engine/core/scene_object.h"

#include <vector>

namespace engine {

class PoseWatch {
 public:
  // True when the chain from `object` up to (not including) `stop` differs from the last capture;
  // a null stop means up to the root.
  bool changed(const SceneObject& object, const SceneObject* stop) const {
    const SceneObject* o = &object;
    for (const Link& link : links_) {
      if (o != link.object) return true;
      const Transform& t = o->transform();
      if (t.local_position() != link.position || t.local_rotation() != link.rotation ||
          t.local_scale() != link.scale)
        return true;
      o = o->parent();
    }
    return o != stop;
  }

  void capture(const SceneObject& object, const SceneObject* stop) {
    links_.clear();
    for (const SceneObject* o = &object; o && o != stop; o = o->parent()) {
      const Transform& t = o->transform();
      links_.push_back({o, t.local_position(), t.local_rotation(), t.local_scale()});
    }
  }

  void forget() { links_.assign(1, Link{}); }  // the next look reports a change

 private:
  struct Link {
    const SceneObject* object = nullptr;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  std::vector<Link> links_{Link{}};
};

}  // namespace engine
