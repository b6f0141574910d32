/*
 * Registers RenderSettings so that the component registry can create it by type name.
 */
#include "engine/render/render_settings.h"

#include "engine/core/registry.h"

namespace engine {
REGISTER_COMPONENT(RenderSettings);
}
