#pragma once
// Opening a web address in the system's browser. The engine itself only logs the address; a
// program that may open links installs an opener (the desktop one hands the address to xdg-open).
// Headless runs and tests install none, so they never open anything.
#include <functional>
#include <string>

namespace engine {

using LinkOpener = std::function<void(const std::string& address)>;

// Replaces the process's opener; an empty one returns to logging only.
void set_link_opener(LinkOpener opener);

// Logs the address and hands it to the opener. Only plain http and https addresses pass; any
// other text is refused with a warning, so nothing but a web address ever reaches the system.
void open_external_link(const std::string& address);

// The desktop opener: xdg-open started through posix_spawnp with an argument vector (never a
// shell), not waited for. Without a display (no DISPLAY or WAYLAND_DISPLAY) it only logs.
LinkOpener xdg_open_link_opener();

}  // namespace engine
