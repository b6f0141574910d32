// The window build end to end: a scene drawn into a real window under a virtual display, saved as
// a PNG by the --screenshot path of the window runner, and checked pixel by pixel.
#include "app/headless_runner.h"
#include "app/window_runner.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/widgets.h"
#include "virtual_display.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>

namespace {

using engine::SceneObject;

struct Rgb {
  int r, g, b;
};

class Png {
 public:
  explicit Png(const std::string& path) : pixels_(stbi_load(path.c_str(), &width_, &height_, &channels_, 3), stbi_image_free) {}
  bool loaded() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // From the top left.
  Rgb at(int x, int y) const {
    const unsigned char* p = pixels_.get() + (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {p[0], p[1], p[2]};
  }

 private:
  int width_ = 0, height_ = 0, channels_ = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels_;
};

std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

int channel(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

engine::MeshRenderer& box(engine::World& world, glm::vec3 position, glm::vec3 size, engine::Material material) {
  SceneObject& o = world.create_object("Box");
  o.transform().set_position(position);
  auto& r = o.add_component<engine::MeshRenderer>();
  r.mesh.size = size;
  r.material = material;
  return r;
}

TEST(WindowScreenshot, DrawsTheSceneTheSkyAndTheUiScaledToTheWindow) {
  window_test::ensure_virtual_display();
  engine::World world;

  SceneObject& settings_object = world.create_object("Settings");
  auto& settings = settings_object.add_component<engine::RenderSettings>();
  settings.sky_top = {0.1f, 0.3f, 0.9f};
  settings.sky_horizon = {0.75f, 0.85f, 1.0f};
  settings.ambient_color = glm::vec3(0.15f);
  settings.fog_density = 0.0f;

  // The sun shines from behind the camera onto the boxes' faces toward it.
  SceneObject& sun = world.create_object("Sun");
  sun.transform().set_euler_angles({20, 0, 0});
  sun.add_component<engine::Light>().color = glm::vec3(1.0f);

  SceneObject& eye = world.create_object("Camera");
  eye.transform().set_position({0, 1, -6});
  eye.add_component<engine::Camera>();

  box(world, {0, 1, 0}, glm::vec3(2), {{1, 0, 0, 1}, {0, 0, 0, 0}, false});
  // Black but glowing: only the emissive colour can make it bright.
  box(world, {-3, 1, 0}, glm::vec3(1), {{0, 0, 0, 1}, {1, 0.8f, 0, 0}, false});

  SceneObject& canvas = world.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  auto& image = world.create_object("Image", &canvas).add_component<engine::Image>();
  image.rect = {{1, 1}, {-60, -60}, {80, 80}};  // bottom right, in 1280 x 720 reference pixels
  image.color = {0, 1, 0, 1};
  auto& button = world.create_object("Pedal", &canvas).add_component<engine::Button>();
  button.rect = {{0, 1}, {80, -50}, {120, 60}};
  button.color = {0, 0, 1, 1};

  const std::string file = (std::filesystem::path(testing::TempDir()) / "window_screenshot.png").string();
  std::filesystem::remove(file);
  app::WindowOptions options;
  options.window = {"window test", 640, 360, false};
  options.seconds = 0.25;
  options.screenshot = file;
  ASSERT_EQ(app::run_window(world, options), 0);
  EXPECT_GE(world.time().frame_clock(), 0.25) << "the screenshot is of the first frame after --seconds";

  const Png png(file);
  ASSERT_TRUE(png.loaded()) << file;
  ASSERT_EQ(png.width(), 640);
  ASSERT_EQ(png.height(), 360);

  const Rgb centre = png.at(320, 180);
  EXPECT_GT(centre.r, 220) << centre << ": the lit front face, not ambient only";
  EXPECT_LT(centre.g, 40) << centre;
  EXPECT_LT(centre.b, 40) << centre;

  // The glowing box sits left of the centre: x = -3 at 5.5 m, half the view 5.64 m wide there.
  const Rgb glow = png.at(150, 180);
  EXPECT_GT(glow.r, 235) << glow;
  EXPECT_NEAR(glow.g, 204, 25) << glow;
  EXPECT_LT(glow.b, 40) << glow;

  // Up in the corner the sky lies between its horizon and zenith colours.
  const Rgb sky = png.at(4, 4);
  const auto between = [](int value, float a, float b) {
    return value >= std::min(channel(a), channel(b)) - 3 && value <= std::max(channel(a), channel(b)) + 3;
  };
  EXPECT_TRUE(between(sky.r, settings.sky_horizon.x, settings.sky_top.x)) << sky;
  EXPECT_TRUE(between(sky.g, settings.sky_horizon.y, settings.sky_top.y)) << sky;
  EXPECT_TRUE(between(sky.b, settings.sky_horizon.z, settings.sky_top.z)) << sky;
  EXPECT_LT(sky.r, channel(settings.sky_horizon.x) - 10) << sky << ": higher up the sky turns toward the zenith";

  // The window is half the reference size: the image's centre is 30 px in from the corner.
  const Rgb green = png.at(610, 330);
  EXPECT_LT(green.r, 20) << green;
  EXPECT_GT(green.g, 235) << green;
  const Rgb outside_image = png.at(580, 330);
  EXPECT_LT(outside_image.g - outside_image.b, 100) << outside_image << ": the image is 40 px wide, no more";
  const Rgb blue = png.at(40, 335);
  EXPECT_LT(blue.r, 20) << blue;
  EXPECT_GT(blue.b, 235) << blue;
}

}  // namespace

namespace {

// Level A as a player sees it: the autopilot presses start, the key and the gear, drives two
// seconds, and the chase camera shows the bus in its livery (vallvo in kallada red) mid-screen.
TEST(WindowLevelA, ShowsTheBusInItsLiveryAfterStartingToDrive) {
  window_test::ensure_virtual_display();
  app::RunOptions run;
  run.content_dir = BUSGAME_SOURCE_DIR "/content";
  run.scene = "2";
  run.autopilot = true;
  engine::World world;
  app::Driver driver(run);
  app::start_world(world, run);

  const std::string file = (std::filesystem::path(testing::TempDir()) / "level_a.png").string();
  std::filesystem::remove(file);
  app::WindowOptions options;
  options.window = {"level A", 640, 360, false};
  options.seconds = 3.0;
  options.screenshot = file;
  ASSERT_EQ(app::run_window(world, options, &driver), 0);
  ASSERT_FALSE(world.find("UI_Selection")) << "the start button was pressed";

  const Png png(file);
  ASSERT_TRUE(png.loaded()) << file;
  int red = 0, distinct = 0;
  Rgb first = png.at(0, 0);
  for (int y = 120; y < 260; y += 4)
    for (int x = 240; x < 400; x += 4) {
      const Rgb c = png.at(x, y);
      red += c.r > 70 && c.r > 2 * c.g && c.r > 2 * c.b;
      distinct += std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 30;
    }
  EXPECT_GT(red, 200) << "the red bus body fills the middle of the view";
  EXPECT_GT(distinct, 100) << "the picture is not blank";
}

}  // namespace
