#pragma once
// Scene and template files: JSON lists of objects with their pose, components and field values.
// Template paths inside a file are under the world's content folder (Resources::content_dir).
#include "engine/scene/scene_error.h"

#include <string>

namespace engine {

class SceneObject;
class World;

// Adds the file's objects to the world; their creation steps run before this returns. A bad
// file throws SceneError and leaves the world untouched.
void load_scene_file(World& world, const std::string& path);

// Loads a template file (exactly one root object) as resource objects, which are never live and
// get no callbacks; returns its root. Throws SceneError for a bad file.
SceneObject& load_template_file(World& world, const std::string& path);

// The world's scene in the file format, dormant objects included: every object with its
// components' fields, references as ids. Loading the text and saving again gives the same text.
std::string save_scene(const World& world);

}  // namespace engine
