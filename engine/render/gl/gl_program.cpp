/*
 * Compiles two shader stages, links them into a program the object owns, and sends uniform values
 * to it. The constructor either ends with a linked program or throws with GL's log after deleting
 * what it created. Each set finds its uniform through the cache in location and then writes to
 * whichever program is current, so use must come first.
 */
#include "engine/render/gl/gl_program.h"

#include <glm/gtc/type_ptr.hpp>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

std::string info_log(GLuint object, bool is_program) {
  GLint length = 0;
  if (is_program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the closing zero byte and is 0 when there is no log.
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  if (is_program) glGetProgramInfoLog(object, length, nullptr, log.data());
  else glGetShaderInfoLog(object, length, nullptr, log.data());
  return log;
}

GLuint compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log goes away with the shader, so it is read first.
    const std::string log = info_log(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error("shader does not compile: " + log);
  }
  return shader;
}

}  // namespace

GlProgram::GlProgram(const char* vertex_source, const char* fragment_source) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertex_source);
  GLuint fragment = 0;
  try {
    fragment = compile(GL_FRAGMENT_SHADER, fragment_source);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the vertex shader has to be
    // freed here.
    glDeleteShader(vertex);
    throw;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // Attached shaders are only marked for deletion; they go away with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    const std::string log = info_log(program_, true);
    glDeleteProgram(program_);
    throw std::runtime_error("shader program does not link: " + log);
  }
}

GlProgram::~GlProgram() { glDeleteProgram(program_); }

// A name the linked program lacks is cached as -1, which the glUniform calls silently ignore.
GLint GlProgram::location(const char* name) {
  auto it = locations_.find(name);
  if (it == locations_.end()) it = locations_.emplace(name, glGetUniformLocation(program_, name)).first;
  return it->second;
}

void GlProgram::set(const char* name, int value) { glUniform1i(location(name), value); }
void GlProgram::set(const char* name, float value) { glUniform1f(location(name), value); }
void GlProgram::set(const char* name, glm::vec3 value) { glUniform3fv(location(name), 1, glm::value_ptr(value)); }
void GlProgram::set(const char* name, glm::vec4 value) { glUniform4fv(location(name), 1, glm::value_ptr(value)); }
// GLM already stores matrices by column, so no transpose is requested.
void GlProgram::set(const char* name, const glm::mat3& value) {
  glUniformMatrix3fv(location(name), 1, GL_FALSE, glm::value_ptr(value));
}
void GlProgram::set(const char* name, const glm::mat4& value) {
  glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace engine
