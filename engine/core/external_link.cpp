/*
 * Checks a web address, logs it and passes it to whichever opener the process has installed.
 * open_external_link is the gate: it applies is_web_address before it looks up the function that
 * set_link_opener stored. The xdg-open opener starts a separate process, so the caller goes on
 * without learning how the browser fared.
 */
#include "engine/core/external_link.h"

#include "engine/core/log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine {
namespace {

LinkOpener& installed_opener() {
  static LinkOpener opener;
  return opener;
}

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

void spawn_xdg_open(const std::string& address) {
  if (!has_display()) {
    log_info("link: no display, {} not opened", address);
    return;
  }
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns the error number itself, which is why the message comes from failed and
  // not from errno.
  if (int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ)) {
    log_warning("link: cannot start xdg-open: {}", std::strerror(failed));
    return;
  }
  // Reap the opener when it ends, without holding up the frame.
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
}

bool is_web_address(const std::string& address) {
  std::size_t rest = 0;
  if (address.starts_with("https://")) rest = 8;
  else if (address.starts_with("http://")) rest = 7;
  else return false;
  // No spaces or control characters: one address, one argument.
  const bool plain = std::all_of(address.begin(), address.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; });
  return plain && address.size() > rest;
}

}  // namespace

void set_link_opener(LinkOpener opener) { installed_opener() = std::move(opener); }

void open_external_link(const std::string& address) {
  if (!is_web_address(address)) {
    log_warning("link: {:?} is not a web address; not opened", address);
    return;
  }
  log_info("link: {}", address);
  if (const LinkOpener& opener = installed_opener()) opener(address);
}

LinkOpener xdg_open_link_opener() { return spawn_xdg_open; }

}  // namespace engine
