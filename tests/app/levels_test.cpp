// The 26 driving levels and the kit showcase slot as the game loads them: each scene runs its first
// seconds with nothing logged at warning level or above, holds what its description asks for, and
// its outcome panels lead where the level order says. The level descriptions' reader refuses bad
// descriptions, naming the file and the key. (Driving every level to success is the CTest label
// "levels", one test per level and seed.)
#include "engine/ads/ad_system.h"
#include "engine/ads/local_ad_provider.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/build_settings.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "traffic/traffic_lights.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::SceneObject;

constexpr const char* content = BUSGAME_SOURCE_DIR "/content";

// Two runs of letters around the showcase slot: 2 to 16 give A to O, 18 to 28 give P to Z. Index
// 17 must not be passed, as it would come out as a second O.
char letter_of(int index) { return static_cast<char>(index <= 16 ? 'A' + index - 2 : 'P' + index - 18); }

// Where the success panel's Next button leads: the next level, O back to A, Z to the level list.
int next_of(int index) {
  // Without this case level O would lead on to 17, the showcase slot.
  if (index == 16) return 2;
  if (index == 28) return 1;
  return index + 1;
}

// The parameter is the level's build index. Each test gets a fresh world, and the log is declared
// after it, so recording is on before the constructor's body installs the loader.
struct LevelScene : ::testing::TestWithParam<int> {
  engine::World world;
  engine::LogCapture log;

  LevelScene() {
    // The loader has to be in place before a test calls `load_now`.
    engine::install_scene_loader(world, content);
    world.service<engine::AdSystem>().install(
        std::make_unique<engine::LocalAdProvider>(engine::LocalAdSettings{"test", 0.5f, 0.0f}));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.run_frame(1.0f / 60);
  }
  // Returns the first object with the name, or null. Giving a parent's name narrows the search to
  // that parent's direct children.
  SceneObject* named(const std::string& name, const std::string& parent = {}) const {
    for (const auto& o : world.objects())
      if (o->name() == name && (parent.empty() || (o->parent() && o->parent()->name() == parent))) return o.get();
    return nullptr;
  }
  // The level's description, as the content tool read it.
  nlohmann::json description() const {
    // The files are named by lower-case letter: index 2 is level A and reads levels/a.json.
    std::ifstream in(std::string(content) + "/levels/" + static_cast<char>(letter_of(GetParam()) - 'A' + 'a') +
                     ".json");
    return nlohmann::json::parse(in);
  }
};

TEST_P(LevelScene, LoadsAndRunsWithNothingLogged) {
  world.load_now(GetParam());
  // 180 frames of 1/60 s make three seconds of game time.
  frames(180);
  for (const auto& r : log.records()) EXPECT_LT(r.level, engine::LogLevel::warning) << r.text;
  ASSERT_NE(world.find_with_tag("Player"), nullptr);
}

TEST_P(LevelScene, HoldsWhatItsDescriptionAsksFor) {
  world.load_now(GetParam());
  frames(1);
  const nlohmann::json level = description();
  EXPECT_EQ(level["name"], std::string(1, letter_of(GetParam())));
  ASSERT_NE(named("StartButton"), nullptr);
  EXPECT_TRUE(named("StartButton")->live()) << "the selection phase is live at load";
  ASSERT_NE(named("MissionZone"), nullptr);
  EXPECT_EQ(named("MissionZone")->tag(), "Missionsuccess");
  // A description without a "junctions" key counts as an empty list, so such a level must hold no
  // control points.
  EXPECT_EQ(world.find_components<KrTrafficControlPoint>().size(),
            level.value("junctions", nlohmann::json::array()).size());

  // Footpaths: chains of at least two nodes along the pavements.
  const SceneObject* footpaths = named("Footpaths");
  ASSERT_NE(footpaths, nullptr);
  EXPECT_GE(footpaths->children().size(), 2u);
  for (const SceneObject* chain : footpaths->children()) EXPECT_GE(chain->children().size(), 2u) << chain->name();
}

TEST_P(LevelScene, OutcomePanelsRetryTheLevelAndLeadToTheNext) {
  const int index = GetParam();
  const struct {
    const char* button;
    int expected;
  } taps[2] = {{"RetryButton", index}, {"NextLevelButton", next_of(index)}};
  for (const auto& tap : taps) {
    // Loads afresh for each button, so the second tap does not start from the load the first one
    // asked for.
    world.load_now(index);
    frames(1);
    // The panel is switched on by hand, which spares driving the level to its end.
    named("SuccessPanel", "UI_Panels")->set_active(true);
    world.service<engine::UiSystem>().click(tap.button);
    frames(1);
    // Looks at the load that was asked for, without running the scene it leads to.
    EXPECT_EQ(world.pending_load(), tap.expected) << tap.button << " of level " << letter_of(index);
  }
}

// Indices 2 to 28 without the showcase slot: 27 - 1 = 26 levels.
std::vector<int> level_indices() {
  std::vector<int> out;
  for (int i = 2; i <= 28; ++i)
    if (i != 17) out.push_back(i);
  return out;
}
// Each test name ends in its level's letter, which is unique because 17 is left out.
INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::ValuesIn(level_indices()),
                         [](const auto& info) { return std::string(1, letter_of(info.param)); });

TEST(KitShowcaseSlot, LoadsAndShowsItsName) {
  engine::World world;
  engine::LogCapture log;
  engine::install_scene_loader(world, content);
  world.load_now(17);
  world.run_frame(1.0f / 60);
  EXPECT_EQ(log.count(engine::LogLevel::warning) + log.count(engine::LogLevel::error), 0);
  bool shown = false;
  for (const engine::TextLabel* label : world.find_components<engine::TextLabel>())
    shown = shown || label->text == "Kit showcase";
  EXPECT_TRUE(shown);
}

// ---- The description reader, through the content tool on a content folder holding one level.

struct ToolRun {
  int exit_code;
  std::string err;
};

// Writes the description as level A of an otherwise empty content folder, runs the tool's check on
// it and removes the folder again. An empty string writes no file at all, which is how the missing
// file case is made.
ToolRun levelgen_on(const std::string& description) {
  // The process id keeps test processes running at the same time out of each other's folders.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("levels_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "levels");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool starts.
  if (!description.empty()) std::ofstream(dir / "levels" / "a.json") << description;
  // Error output is merged into the pipe, so `err` holds everything the tool prints.
  const std::string command = std::string(LEVELGEN_BINARY) + " --check --content " + dir.string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  std::filesystem::remove_all(dir);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

struct BadDescription {
  const char* what;
  std::string text;
  std::string message;  // after "levels/a.json: "
};

// A valid route 300 m long that completes the cases whose fault lies elsewhere. It is also where
// the upper limit of 300 in the obstacle case comes from.
const std::string straight = R"("route": [[0, 0], [0, 300]])";

TEST(LevelDescriptionReader, RefusesBadDescriptionsNamingFileAndKey) {
  // Each text breaks one rule, so the message expected is the one for that rule. The junctions at
  // 100 and 150, for example, are 50 m apart where 90 are needed, and the route of the bend case
  // turns by 45 degrees at 150, which is within the limit of 100 for a turn but not straight
  // enough for a junction.
  const BadDescription cases[] = {
      {"missing file", "", "cannot be read"},
      {"not JSON", "{\"name\": \"A\",", "not JSON"},
      {"no route", R"({"name": "A"})", "route: missing"},
      {"lower-case name", R"({"name": "a", )" + straight + "}", "name: expected one capital letter"},
      {"another level's name", R"({"name": "B", )" + straight + "}", "name: expected A"},
      {"misspelt key", R"({"name": "A", "weathr": "rain", )" + straight + "}", "weathr: unknown key"},
      {"one point", R"({"name": "A", "route": [[0, 0]]})", "route: expected at least two points"},
      {"bad point", R"({"name": "A", "route": [[0, 0], [0, "far"]]})", "route[1]: expected a point [x, z]"},
      {"turning back", R"({"name": "A", "route": [[0, 0], [0, 100], [5, 0]]})", "route[1]: turns by more than 100"},
      {"road too narrow", R"({"name": "A", "road_width": 3, )" + straight + "}",
       "road_width: expected a number from 6 to 14, got 3"},
      {"unknown junction kind", R"({"name": "A", "junctions": [{"at": 150, "kind": "round"}], )" + straight + "}",
       "junctions[0].kind: expected one of cross, tee_right, tee_left"},
      {"junction in a bend", R"({"name": "A", "route": [[0, 0], [0, 150], [150, 300]], "junctions": [{"at": 150}]})",
       "junctions[0].at: the route must run straight"},
      {"junctions too close", R"({"name": "A", "junctions": [{"at": 100}, {"at": 150}], )" + straight + "}",
       "junctions[1].at: expected at least 90 m"},
      {"parked car placed twice", R"({"name": "A", "parked": [{"at": 50, "segment": 0}], )" + straight + "}",
       "parked[0]: expected either"},
      {"obstacle off the route", R"({"name": "A", "finish_obstacles": [{"at": 400}], )" + straight + "}",
       "finish_obstacles[0].at: expected a number from 0 to 300"},
      {"unknown weather", R"({"name": "A", "weather": "snow", )" + straight + "}", "weather: expected one of clear"},
  };
  for (const BadDescription& c : cases) {
    const ToolRun run = levelgen_on(c.text);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    // Searches for the start of the message, so the tool may print more before and after it. On a
    // mismatch the case's label and the whole output are shown.
    EXPECT_NE(run.err.find("levels/a.json: " + c.message), std::string::npos) << c.what << ": " << run.err;
  }
}

}  // namespace
