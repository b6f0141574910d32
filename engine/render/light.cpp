/*
 * Registers the Light component with the engine; nothing else is defined here.
 */
#include "engine/render/light.h"

#include "engine/core/registry.h"

namespace engine {
REGISTER_COMPONENT(Light);
}
