/*
 * Starts Xvfb as a child process, reads the display number it reports through a pipe and puts it
 * in DISPLAY; if that fails, SDL is set to its offscreen driver. The choice is passed on through
 * environment variables, so it must be made before SDL's video starts. The server object is
 * static, and its destructor stops the child at normal process exit.
 */
#include "virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace window_test {
namespace {

class XvfbServer {
 public:
  // Starts Xvfb and waits until it reports its display number; false if it cannot run.
  bool start() {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return false;
    const std::string fd = std::to_string(pipe_ends[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the parent would hold the pipe open itself, and a child that died early would
    // not show up as end of file.
    close(pipe_ends[1]);
    if (spawned != 0) {
      // After a failed spawn the value of pid_ is unspecified; -1 keeps the destructor from
      // signalling an unrelated process.
      pid_ = -1;
      close(pipe_ends[0]);
      return false;
    }
    std::string number;
    // The 10-second limit applies to each byte, not to the whole number.
    pollfd ready{pipe_ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 10000) > 0 && read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_ends[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }

  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace

void ensure_virtual_display() {
  static bool done = false;
  if (done) return;
  done = true;
  static XvfbServer server;
  if (server.start()) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
  } else {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
}

}  // namespace window_test
