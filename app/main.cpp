// busgame: the game in a window, or headless (--headless, or when there is no display).
#include "app/headless_runner.h"
#include "app/report.h"
#ifdef BUSGAME_WINDOW
#include "app/window_runner.h"
#endif

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>

namespace {
// Exit codes: 0 done (and the expected outcome, if one was asked), 1 another outcome, 2 bad
// arguments, 3 the scene did not load.
constexpr int exit_other_outcome = 1;
constexpr int exit_bad_arguments = 2;
constexpr int exit_load_failed = 3;
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"busgame: drive the bus through the city to the mission zone"};
  app::RunOptions options;
  // Set before parsing, so it holds unless --content replaces it.
  options.content_dir = BUSGAME_CONTENT_DIR;
  bool headless = false;
  bool verbose = false;
  std::string report = "text";
  std::string expect;
  cli.add_flag("--headless", headless, "run without a window (also when there is no display)");
  cli.add_option("--scene", options.scene, "build index (0-28) or scene file to start");
  cli.add_option("--seed", options.seed, "seed of the random generator");
  // The option is kept because *seconds later tells whether it was given on the command line. The
  // value alone can't show that, since it starts at 120.
  [[maybe_unused]] auto* seconds = cli.add_option("--seconds", options.seconds, "game seconds to run at most")->check(CLI::PositiveNumber);
  // The lower bound also keeps zero out, by which the headless run would divide to get its frame
  // count.
  cli.add_option("--frame-time", options.frame_time, "seconds per headless frame")->check(CLI::Range(0.001f, 0.333f));
  cli.add_option("--input", options.input_script, "input script to replay")->check(CLI::ExistingFile);
  bool autopilot_asked = false, autopilot_refused = false;
  cli.add_flag("--autopilot", autopilot_asked, "let the autopilot drive the bus (headless default without --input)");
  cli.add_flag("--no-autopilot", autopilot_refused, "nobody drives unless an input script does")->excludes("--autopilot");
  cli.add_option("--expect", expect, "exit 1 unless the run ends this way")->check(CLI::IsMember({"success", "failure"}));
  cli.add_option("--report", report, "report format")->check(CLI::IsMember({"text", "json"}));
  cli.add_option("--content", options.content_dir, "content folder")->check(CLI::ExistingDirectory);
  cli.add_flag("--quiet", options.quiet, "no progress lines");
  cli.add_flag("--verbose", verbose, "log debug lines too");
#ifdef BUSGAME_WINDOW
  app::WindowOptions window;
  cli.add_option("--screenshot", window.screenshot, "save the first frame after --seconds as a PNG file, then exit");
#endif
  // CallForHelp is a kind of ParseError, so it has to be caught first; otherwise asking for help
  // would end with the bad-arguments code.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; its own return code is dropped in favour of ours.
    cli.exit(e);
    return exit_bad_arguments;
  }
  if (verbose) engine::set_console_level(engine::LogLevel::debug);
  // Comes after the verbose line, so --quiet wins when both are given.
  if (options.quiet) engine::set_console_level(engine::LogLevel::error);

  // In a window a person is at the controls, so the autopilot drives only when asked for. The
  // headless default is worked out further down, once no window has opened.
  options.autopilot = autopilot_asked;
  if (!headless) {
    // Only the presence of either variable counts, not what it holds.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#ifdef BUSGAME_WINDOW
    // Without --seconds the window has no time limit; the default of 120 applies to headless runs
    // only.
    if (*seconds) window.seconds = options.seconds;
    // A window run ends here, so --expect and --report act on headless runs only.
    if (display) return app::play_in_window(options, window);
    // Reached only when there is no display. A headless run draws nothing to save, so this stops
    // instead of falling back.
    if (window.screenshot) {
      std::fprintf(stderr, "busgame: --screenshot needs a display\n");
      return exit_bad_arguments;
    }
#endif
    std::fprintf(stderr, display ? "busgame: built without the window; running headless\n"
                                 : "busgame: no display; running headless\n");
  }
  // Headless, somebody has to drive: the autopilot, unless a script does or it was refused.
  options.autopilot = autopilot_asked || (!autopilot_refused && !options.input_script);
  engine::World world;
  const app::RunResult result = app::run_headless(world, options);
  if (!result.load_error.empty()) {
    std::fprintf(stderr, "busgame: %s\n", result.load_error.c_str());
    return exit_load_failed;
  }
  std::fputs(app::format_report(result, report).c_str(), stdout);
  // A run that reaches its time limit undecided has the outcome "none", so it fails either
  // expectation.
  if (!expect.empty() && result.outcome != expect) {
    std::fprintf(stderr, "busgame: expected %s, got %s\n", expect.c_str(), result.outcome.c_str());
    return exit_other_outcome;
  }
  return 0;
}
