/*
 * Copies the back buffer into memory as tightly packed RGB and hands it to stb_image_write.
 */
#include "engine/render/gl/screenshot.h"

#include <epoxy/gl.h>

#include <stb_image_write.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace engine {

void save_screenshot(const std::string& path, glm::ivec2 size) {
  const auto width = static_cast<std::size_t>(size.x), height = static_cast<std::size_t>(size.y);
  std::vector<std::uint8_t> pixels(width * height * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows are packed without padding: at width 5 a row is 15 bytes, which GL's default alignment of
  // 4 would pad to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows start at the bottom; PNG's at the top.
  const int stride = size.x * 3;
  stbi_flip_vertically_on_write(1);
  const bool written = stbi_write_png(path.c_str(), size.x, size.y, 3, pixels.data(), stride) != 0;
  // The flip flag is global to stb, so it is reset before the possible throw.
  stbi_flip_vertically_on_write(0);
  if (!written) throw std::runtime_error("cannot write the screenshot " + path);
}

}  // namespace engine
