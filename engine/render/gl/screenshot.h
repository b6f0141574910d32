#pragma once
// Saves what was drawn into the default framebuffer as a PNG.
#include <glm/vec2.hpp>

#include <string>

namespace engine {

// Reads the back buffer of `size` pixels (call before swapping) and writes it, top row first.
// Throws std::runtime_error when the file cannot be written.
void save_screenshot(const std::string& path, glm::ivec2 size);

}  // namespace engine
