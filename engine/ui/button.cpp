#include "engine/ui/button.h"

#include "engine/core/dispatch.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

REGISTER_COMPONENT(Canvas);
REGISTER_COMPONENT(Image);
REGISTER_COMPONENT(TextLabel);
REGISTER_COMPONENT(Button);

void Button::press() {
  if (held_ || !object().live()) return;
  held_ = true;
  if (!axis.empty()) world().input().set_virtual_axis(axis, static_cast<int>(object().id()), axis_value);
  call(on_press);
}

void Button::release() {
  if (!held_) return;
  held_ = false;
  if (!axis.empty()) world().input().release_virtual_axis(axis, static_cast<int>(object().id()));
  // A scene being unloaded takes its buttons down with it: their targets may be gone already.
  if (world().unloading()) return;
  call(on_release);
  if (object().live()) call(on_click);
}

void Button::on_disable() { release(); }

void Button::call(const std::vector<MethodBinding>& bindings) {
  // Each bound call stands alone: one missing target does not stop the others. The target is
  // called even when disabled or on a dormant object.
  for (const MethodBinding& b : bindings) {
    guarded_call("Button", b.method, [&] { b.target->call_method(b.method); });
  }
}

}  // namespace engine
