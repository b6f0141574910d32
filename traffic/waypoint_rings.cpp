/*
 * Draws rings of points for debugging and, in play, pushes a path's settings down to its points.
 * Both ring types share draw_ring, which takes positions from the object hierarchy and not from
 * the stored nodes lists, so a moved or added point shows at the next draw. The tick of
 * KrAIPath_Single applies DebugMode and Raduis on each call, and a marker's ResizeCollider decides
 * whether the radius reaches its point.
 */
#include "traffic/waypoint_rings.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/render/debug_draw.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/resources.h"

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

REGISTER_COMPONENT(KrPath);
REGISTER_COMPONENT(KrAIPath_Single);
REGISTER_COMPONENT(KrShowForwardDirection);

namespace {

// Lines from each point to the previous one, the first closing onto the last when asked, and a
// small sphere at every point. The points are the ring's descendants in hierarchy order.
void draw_ring(engine::SceneObject& ring, glm::vec4 color, bool close, engine::DebugDraw& draw) {
  std::vector<glm::vec3> points;
  for (engine::SceneObject* o : ring.hierarchy())
    if (o != &ring) points.push_back(o->transform().position());
  const glm::vec3 rgb(color);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) draw.line(points[i - 1], points[i], rgb);
    draw.wire_sphere(points[i], 0.5f, rgb);
  }
  // With three points the loop draws 0-1 and 1-2 and this adds 0-2. The size check also keeps
  // front and back off an empty list.
  if (close && points.size() > 1) draw.line(points.front(), points.back(), rgb);
}

}  // namespace

void KrPath::draw_debug(engine::DebugDraw& draw) { draw_ring(object(), linecolor, true, draw); }

void KrAIPath_Single::tick() {
  spawnnode = world().service<engine::Resources>().load_template("Path/node");
  const auto renderers = object().get_components_in_children<engine::MeshRenderer>();
  for (engine::MeshRenderer* renderer : renderers) renderer->set_enabled(DebugMode);
  for (engine::MeshRenderer* renderer : renderers) {
    const auto* marker = renderer->object().get_component<KrShowForwardDirection>();
    if (!marker || marker->ResizeCollider) continue;
    // The collider must sit on the same object as the marker and its renderer. A radius set
    // elsewhere is overwritten here on the next tick.
    engine::Ref<engine::SphereCollider>(renderer->object().get_component<engine::SphereCollider>())->radius = Raduis;
  }
}

void KrAIPath_Single::draw_debug(engine::DebugDraw& draw) { draw_ring(object(), linecolor, Merg, draw); }

void KrShowForwardDirection::draw_debug(engine::DebugDraw& draw) {
  const glm::vec3 colour(LineColor);
  draw.ray(transform().position(), transform().forward() * raylength, colour);
  if (!mesh) return;
  // The arrow mesh flattened onto the road, shown by its outline.
  const auto* renderer = mesh->get_component<engine::MeshRenderer>();
  if (!renderer) return;
  const engine::Bounds& bounds = renderer->current_mesh().bounds();
  // Applied right to left: scale, turn, move. A 1 by 1 by 1 box comes out 6 by 0.125 by 6, and the
  // marker's own scale plays no part.
  const glm::mat4 place = glm::translate(glm::mat4(1.0f), transform().position()) *
                          glm::mat4_cast(transform().rotation()) * glm::scale(glm::mat4(1.0f), {6.0f, 0.125f, 6.0f});
  draw.wire_box(bounds.center(), bounds.size(), colour, place);
}
