// Every button that changes scene loads its build index; the menu also quits and opens links.
#include "engine/core/external_link.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/resources.h"
#include "game/menus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Drives the menu components through their button methods and checks what each one asks of the
// world, without loading a scene. The table gives a component type, a method and the build index
// that must then be pending; the first test creates the type through the registry and calls the
// method by name, as strings. The other two tests add their component directly and look at the
// quit request and at the addresses handed to the link opener.
struct SceneButton {
  const char* type;
  const char* method;
  int build_index;
};

// Levels A-O are 2-16, P-Z 18-28; nothing loads 17; the last "next" goes back to level A.
const SceneButton scene_buttons[] = {
    {"LevelA", "Levelload", 2},    {"LevelB", "Levelload", 3},    {"LevelC", "Levelload", 4},
    {"LevelD", "Levelload", 5},    {"LevelE", "Levelload", 6},    {"LevelF", "Levelload", 7},
    {"LevelG", "Levelload", 8},    {"LevelH", "Levelload", 9},    {"LevelI", "Levelload", 10},
    {"LevelJ", "Levelload", 11},   {"LevelK", "Levelload", 12},   {"LevelL", "Levelload", 13},
    {"LevelM", "Levelload", 14},   {"LevelN", "Levelload", 15},   {"LevelO", "Levelload", 16},
    {"LevelP", "Levelload", 18},   {"LevelQ", "Levelload", 19},   {"LevelR", "Levelload", 20},
    {"LevelS", "Levelload", 21},   {"LevelT", "Levelload", 22},   {"LevelU", "Levelload", 23},
    {"LevelV", "Levelload", 24},   {"LevelW", "Levelload", 25},   {"LevelX", "Levelload", 26},
    {"LevelY", "Levelload", 27},   {"LevelZ", "Levelload", 28},   {"menubuttons", "levels", 1},
    {"menubuttons", "menuload", 0}, {"freeroam", "GameOver", 2},  {"Retryad", "Home", 0},
    {"Retryad", "Levels", 1},      {"Retryad", "Retry", 2},       {"Retryad", "NextLevel", 3},
    {"Retryad", "RetryB", 3},      {"Retryad", "NextLevelB", 4},  {"Retryad", "RetryC", 4},
    {"Retryad", "NextLevelC", 5},  {"Retryad", "RetryD", 5},      {"Retryad", "NextLevelD", 6},
    {"Retryad", "RetryE", 6},      {"Retryad", "NextLevelE", 7},  {"Retryad", "RetryF", 7},
    {"Retryad", "NextLevelF", 8},  {"Retryad", "RetryG", 8},      {"Retryad", "NextLevelG", 9},
    {"Retryad", "RetryH", 9},      {"Retryad", "NextLevelH", 10}, {"Retryad", "RetryI", 10},
    {"Retryad", "NextLevelI", 11}, {"Retryad", "RetryJ", 11},     {"Retryad", "NextLevelJ", 12},
    {"Retryad", "RetryK", 12},     {"Retryad", "NextLevelK", 13}, {"Retryad", "RetryL", 13},
    {"Retryad", "NextLevelL", 14}, {"Retryad", "RetryM", 14},     {"Retryad", "NextLevelM", 15},
    {"Retryad", "RetryN", 15},     {"Retryad", "NextLevelN", 16}, {"Retryad", "RetryO", 16},
    {"Retryad", "NextLevelO", 2},
};

TEST(SceneButtons, EachLoadsItsBuildIndex) {
  for (const SceneButton& b : scene_buttons) {
    // Each row needs a fresh world, because a pending load stays readable after the call.
    // NextLevel and RetryB stand next to each other and both expect 3, so in a shared world a
    // RetryB that did nothing would still pass.
    engine::World world;
    auto& object = world.create_object("Buttons");
    auto made = engine::ComponentRegistry::create(b.type);
    // An unknown type ends the whole test here, since the pointer is moved into the object next.
    // The checks after it only record a failure, and the remaining rows still run.
    ASSERT_TRUE(made) << b.type;
    engine::Component& button = object.add_component(std::move(made));
    EXPECT_TRUE(button.call_method(b.method)) << b.type << "." << b.method;
    // No frame has run, so the request is still waiting and can be compared with the table.
    EXPECT_EQ(world.pending_load(), b.build_index) << b.type << "." << b.method;
  }
}

TEST(MenuButtons, GetoutQuitsTheApplication) {
  engine::World world;
  world.create_object("Menu").add_component<menubuttons>().getout();
  EXPECT_TRUE(world.quit_requested());
}

TEST(MenuButtons, TheFourLinksOpenTheirAddressesFromTheSettings) {
  engine::World world;
  world.service<engine::Resources>().set_content_dir(BUSGAME_SOURCE_DIR "/content");
  auto& links = world.create_object("Menu").add_component<Privacypolicybus>();
  std::vector<std::string> opened;
  // The opener is replaced by one that only records, so no browser starts during the test.
  engine::set_link_opener([&](const std::string& address) { opened.push_back(address); });
  for (const char* method : {"privacypolicy", "Games", "Quillorun", "Youtubee"}) links.call_method(method);
  // The recording lambda holds a reference to the local vector, and the opener is not part of this
  // world, so it is cleared before the vector dies. It comes ahead of the assertion because a
  // failed ASSERT returns at once and would skip it.
  engine::set_link_opener({});
  ASSERT_EQ(opened.size(), 4u);
  for (const std::string& address : opened) EXPECT_TRUE(address.starts_with("https://")) << address;
  EXPECT_EQ(std::set<std::string>(opened.begin(), opened.end()).size(), 4u);  // four different pages
}

}  // namespace
