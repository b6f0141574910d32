/*
 * Prints one frame's OverlayStats in a small translucent ImGui panel, pinned near the top left
 * corner and closed to mouse and keyboard input.
 */
#include "engine/window/debug_overlay.h"

#include <imgui.h>

namespace engine {

void draw_debug_overlay(const OverlayStats& s) {
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.6f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("debug overlay", nullptr, flags)) {
    ImGui::SetWindowFontScale(0.6f);
    // No smoothed time yet gives 0 fps instead of a division by zero; 0.02 s gives 50.
    const float fps = s.smoothed_seconds > 0 ? 1.0f / s.smoothed_seconds : 0.0f;
    ImGui::Text("frame %.2f ms  (smoothed %.2f ms, %.0f fps)", s.frame_seconds * 1000.0f, s.smoothed_seconds * 1000.0f, fps);
    ImGui::Text("fixed steps %ld", s.fixed_steps);
    ImGui::Text("objects %zu", s.objects);
    ImGui::Text("drawn %d, shadow casters %d", s.drawn, s.shadow_casters);
    ImGui::Text("sounds %d", s.voices);
    ImGui::Text("debug lines %zu", s.debug_lines);
  }
  // ImGui wants End after every Begin, even one that returned false, so it stays outside the if.
  ImGui::End();
}

}  // namespace engine
