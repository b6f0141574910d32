#pragma once
// Gives the test process a display for real windows: a private Xvfb server when one is installed
// (Mesa renders into it without a GPU), otherwise SDL's offscreen video driver.
namespace window_test {

// Idempotent; the server lives until the process exits.
void ensure_virtual_display();

}  // namespace window_test
