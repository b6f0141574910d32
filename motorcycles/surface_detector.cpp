/*
 * Registers the settings component, which has no behaviour of its own.
 */
#include "motorcycles/surface_detector.h"

#include "engine/core/registry.h"

REGISTER_COMPONENT(Ul_SurfaceDetector);
