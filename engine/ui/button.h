#pragma once
// An on-screen button. Pressing calls the press bindings, lifting calls the release bindings and,
// for a completed tap, the click bindings. An axis button also feeds a virtual axis while held.
// A dormant button ignores touches; one that goes dormant while held is released.
#include "engine/core/component.h"
#include "engine/ui/widgets.h"

#include <string>
#include <vector>

namespace engine {

// One call: a public parameterless method of a component, by name.
struct MethodBinding {
  Ref<Component> target;
  std::string method;
  RECORD_FIELDS(target, method)
};

class Button : public Component {
 public:
  COMPONENT(Button)
  ScreenRect rect;
  std::string label;
  glm::vec4 color{0.2f, 0.2f, 0.25f, 0.85f};
  std::vector<MethodBinding> on_press;
  std::vector<MethodBinding> on_release;
  std::vector<MethodBinding> on_click;
  std::string axis;         // virtual axis fed while held ("" = none)
  float axis_value = 0.0f;  // value fed while held
  FIELDS(rect, label, color, on_press, on_release, on_click, axis, axis_value)

  bool held() const { return held_; }
  // Both ignore a dormant button; press while held and release while up change nothing.
  void press();
  void release();

  void on_disable() override;

 private:
  void call(const std::vector<MethodBinding>& bindings);
  bool held_ = false;
};

}  // namespace engine
