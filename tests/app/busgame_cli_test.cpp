// The game program end to end: arguments, exit codes, outcomes and the report.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct GameRun {
  int exit_code;
  std::string out;
};

// Runs the binary through the shell and collects its standard output until the pipe closes. Error
// output is thrown away, so a JSON report can be parsed from `out` as it is.
GameRun busgame(const std::string& args) {
  const std::string command = std::string(BUSGAME_BINARY) + " --headless --quiet --content " BUSGAME_SOURCE_DIR
                              "/content " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  // The exit status means something only after a normal exit; a run ended by a signal gives -1,
  // which matches none of the expected codes.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(BusgameCli, BadArgumentsExitWithTwo) {
  EXPECT_EQ(busgame("--seconds -3").exit_code, 2);
  EXPECT_EQ(busgame("--report yaml").exit_code, 2);
  EXPECT_EQ(busgame("--no-such-option").exit_code, 2);
}

TEST(BusgameCli, ASceneThatDoesNotLoadExitsWithThree) {
  EXPECT_EQ(busgame("--scene 99").exit_code, 3);  // no such build index
  EXPECT_EQ(busgame("--scene " BUSGAME_SOURCE_DIR "/tests/app/fixtures/broken_scene.json").exit_code, 3);
}

TEST(BusgameCli, TheAutopilotDrivesLevelAToSuccess) {
  const GameRun run = busgame("--scene 2 --autopilot --expect success --report json --seconds 150");
  // Stops the test here on a failed run, printing its output, before the parser meets text that
  // may not be a report.
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const auto report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["outcome"], "success");
  // Guards against a success reported without the route having been driven.
  EXPECT_GT(report["bus"]["distance_m"].get<double>(), 200.0);
  EXPECT_EQ(report["log"]["errors"], 0);
  // The run ends one second after the panel went live.
  EXPECT_NEAR(report["sim_seconds"].get<double>(), report["outcome_at"].get<double>() + 1.0, 0.05);
}

TEST(BusgameCli, DrivingIntoAParkedCarFails) {
  const GameRun run = busgame("--scene 2 --input " BUSGAME_SOURCE_DIR
                          "/tests/app/fixtures/into_parked_car.json --expect failure --report json --seconds 60");
  // Zero although the bus crashes: `--expect failure` makes the failure the wanted outcome.
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(nlohmann::json::parse(run.out)["outcome"], "failure");
}

}  // namespace
