/*
 * Runs Dear ImGui on the game window and paints the game's own widgets through it. The constructor
 * sets up the context and both backends, and the destructor takes them down. In a frame,
 * begin_frame comes first, then draw_widgets and any ImGui windows in either order, then
 * end_frame, which submits everything to OpenGL. Widgets go to the background draw list, so they
 * stay behind the windows.
 */
#include "engine/window/imgui_layer.h"

#include "engine/ui/button.h"
#include "engine/window/sdl_window.h"
#include "engine/window/ui_layout.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {

// The built-in font rasterised large, so labels stay readable when scaled up.
constexpr float font_pixels = 26.0f;

ImU32 to_colour(glm::vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }

// Lightens a held button and keeps its alpha: a channel of 0.2 becomes 0.2 * 1.35 + 0.08 = 0.35,
// and bright channels stop at 1.
glm::vec4 highlighted(glm::vec4 c) { return {glm::min(glm::vec3(c) * 1.35f + 0.08f, glm::vec3(1.0f)), c.w}; }

void centred_text(ImDrawList& draw, const PixelRect& r, const std::string& text, float size, glm::vec4 colour) {
  if (text.empty()) return;
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, r.max.x - r.min.x, 0.0f, text.c_str());
  // AddText places text by its top left corner: in a rectangle from x 100 to 260, text 60 wide
  // starts at 150.
  const ImVec2 at((r.min.x + r.max.x - extent.x) * 0.5f, (r.min.y + r.max.y - extent.y) * 0.5f);
  draw.AddText(font, size, at, to_colour(colour), text.c_str(), nullptr, r.max.x - r.min.x);
}

}  // namespace

ImguiLayer::ImguiLayer(SdlWindow& window) : window_(window) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file next to the game
  ImFontConfig font;
  font.SizePixels = font_pixels;
  io.Fonts->AddFontDefault(&font);
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window.handle(), window.gl_context()) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    // The destructor does not run when the constructor throws, so the context is freed here.
    ImGui::DestroyContext();
    throw std::runtime_error("cannot start Dear ImGui on the window");
  }
}

ImguiLayer::~ImguiLayer() {
  // The backends keep their state in the ImGui context, so they shut down before it is destroyed.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void ImguiLayer::process_event(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void ImguiLayer::begin_frame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void ImguiLayer::end_frame() {
  ImGui::Render();
  // The viewport is in framebuffer pixels, which on a high-density display can outnumber window
  // coordinates.
  const glm::ivec2 pixels = window_.drawable_size();
  glViewport(0, 0, pixels.x, pixels.y);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImguiLayer::draw_widgets(World& world, glm::vec2 screen) {
  ImDrawList& draw = *ImGui::GetBackgroundDrawList();
  // The tighter axis decides, so text and corners fit both: against a 1280 x 720 reference, a 2560
  // x 1080 screen gives min(2, 1.5) = 1.5.
  const float scale = std::min(screen.x / reference_screen.x, screen.y / reference_screen.y);
  for (Component* widget : widgets_in_drawing_order(world)) {
    const PixelRect r = to_pixels(*widget_rect(*widget), screen);
    const ImVec2 min(r.min.x, r.min.y), max(r.max.x, r.max.y);
    if (const auto* image = dynamic_cast<const Image*>(widget)) {
      draw.AddRectFilled(min, max, to_colour(image->color));
    } else if (const auto* label = dynamic_cast<const TextLabel*>(widget)) {
      centred_text(draw, r, label->text, label->font_size * scale, label->color);
    } else if (const auto* button = dynamic_cast<const Button*>(widget)) {
      draw.AddRectFilled(min, max, to_colour(button->held() ? highlighted(button->color) : button->color), 8.0f * scale);
      centred_text(draw, r, button->label, font_pixels * scale, {1, 1, 1, 1});
    }
  }
}

}  // namespace engine
