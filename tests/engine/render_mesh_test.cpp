// Procedural meshes, run-time mesh edits and their bounds.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace {

using engine::Mesh;
using engine::MeshDescription;
using engine::MeshShape;

// Tests mesh geometry from the triangles up, then the renderer component that holds a mesh. The
// helpers fetch triangle corners through the index list and turn them into face vectors, from
// which the shape tests derive winding, closedness and volume. Later tests edit vertices directly
// and check that bounds, normals and visibility follow. The renderer tests cover when a mesh is
// rebuilt from its description, shared between renderers or copied before a write.
glm::vec3 corner(const Mesh& m, std::size_t triangle, int k) { return m.vertices()[m.triangles()[3 * triangle + k]]; }

// Twice the area, pointing out of a front face.
glm::vec3 face_cross(const Mesh& m, std::size_t t) {
  // The corner order decides the sign: (0,0,0), (0,0,1), (1,0,1) gives (0,1,0), so a triangle that
  // runs clockwise seen from above faces up. The length 1 is twice its area of 0.5.
  const glm::vec3 a = corner(m, t, 0), b = corner(m, t, 1), c = corner(m, t, 2);
  return glm::cross(b - a, c - a);
}

// Sets only these three fields; the others keep the defaults of MeshDescription.
MeshDescription shape(MeshShape kind, glm::vec3 size, int segments = 16) {
  MeshDescription d;
  d.shape = kind;
  d.size = size;
  d.segments = segments;
  return d;
}

struct ShapeCase {
  const char* name;
  MeshDescription description;
  std::size_t triangles;
  // The exact volume of the smooth solid. Flat facets enclose a little less, hence the 3 %
  // tolerance in the test: an inscribed 16-sided polygon covers about 97.4 % of its circle.
  float volume;  // of the closed solid
};
// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class RenderClosedShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RenderClosedShape, IsClosedFacesOutAndHasTheRightSize) {
  const ShapeCase& c = GetParam();
  const Mesh mesh = engine::build_mesh(c.description);
  // Must hold before the loop, since corner() indexes the vertices without a check of its own. The
  // same goes for the normals' size below.
  ASSERT_TRUE(mesh.triangles_valid());
  EXPECT_EQ(mesh.triangle_count(), c.triangles);
  ASSERT_EQ(mesh.normals().size(), mesh.vertices().size());
  ASSERT_EQ(mesh.uvs().size(), mesh.vertices().size());

  glm::vec3 area_sum{0.0f};
  float volume = 0.0f;
  for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
    const glm::vec3 face = face_cross(mesh, t);
    const glm::vec3 centroid = (corner(mesh, t, 0) + corner(mesh, t, 1) + corner(mesh, t, 2)) / 3.0f;
    // A triangle without area has no direction, so the facing checks that follow would mean
    // nothing for it.
    ASSERT_GT(glm::length(face), 1e-6f) << "degenerate triangle " << t;
    // Every shape here is convex and centred on the origin.
    ASSERT_GT(glm::dot(face, centroid), 0.0f) << "triangle " << t << " faces inward";
    for (int k = 0; k < 3; ++k)
      ASSERT_GT(glm::dot(mesh.normals()[mesh.triangles()[3 * t + k]], face), 0.0f)
          << "vertex normal disagrees with the winding of triangle " << t;
    area_sum += face;
    // Adds the tetrahedron between the origin and this triangle: half the cross product is the
    // area, and a third of area times height is the volume. For the 2 × 3 × 4 box the two x faces
    // give 2 · 12 · 1 / 3 = 8, as does each other pair, 24 in total.
    volume += glm::dot(centroid, face) / 2.0f / 3.0f;
  }
  // A closed surface's outward area vectors cancel; a hole or a flipped face leaves a remainder.
  EXPECT_LT(glm::length(area_sum), 1e-3f);
  EXPECT_NEAR(volume, c.volume, c.volume * 0.03f);
  EXPECT_NEAR(mesh.bounds().size().y, c.description.size.y, 1e-4f);
}

constexpr float pi = glm::pi<float>();

// Triangles per segment: a cylinder has two on its wall and one on each cap, so 4. The sphere has
// 16 bands of two, less one in each band at a pole, so 30. The capsule adds a straight wall band
// to that, so 32. Its volume is a cylinder 2 long plus a sphere, both of radius 0.5.
INSTANTIATE_TEST_SUITE_P(
    RenderShapes, RenderClosedShape,
    ::testing::Values(
        ShapeCase{"Box", shape(MeshShape::box, {2, 3, 4}), 12, 24.0f},
        ShapeCase{"Cylinder", shape(MeshShape::cylinder, {2, 3, 2}, 32), 4 * 32, pi * 3.0f},
        ShapeCase{"WheelCylinder", shape(MeshShape::cylinder, {1.1f, 0.4f, 1.1f}, 16), 4 * 16, pi * 0.55f * 0.55f * 0.4f},
        ShapeCase{"Sphere", shape(MeshShape::sphere, {2, 2, 2}, 32), 32 * (2 * 16 - 2), 4.0f / 3.0f * pi},
        ShapeCase{"Capsule", shape(MeshShape::capsule, {1, 3, 1}, 32), 2 * 32 * 16, pi * 0.25f * 2.0f + 4.0f / 3.0f * pi * 0.125f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderProceduralMesh, APlaneIsTwoUpwardTrianglesOfItsSize) {
  const Mesh plane = engine::make_plane({10, 0, 4});
  ASSERT_EQ(plane.triangle_count(), 2u);
  for (std::size_t t = 0; t < 2; ++t) EXPECT_GT(face_cross(plane, t).y, 0.0f);
  EXPECT_EQ(plane.bounds().size(), glm::vec3(10, 0, 4));
}

TEST(RenderProceduralMesh, ARoadFollowsItsPointsAtItsWidthFacingUp) {
  // Straight along +Z, then a right angle turn toward +X; the repeated point is ignored.
  const Mesh road = engine::make_road({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 0, 10}}, 4.0f);
  ASSERT_TRUE(road.triangles_valid());
  // Dropping the repeated point leaves three points and two legs, at two triangles a leg.
  ASSERT_EQ(road.triangle_count(), 4u);
  for (std::size_t t = 0; t < road.triangle_count(); ++t) EXPECT_GT(face_cross(road, t).y, 0.0f);
  for (const glm::vec3& n : road.normals()) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
  // Left edge first: at the start it lies 2 m to the left (-X) of the centre line.
  EXPECT_NEAR(glm::distance(road.vertices()[0], glm::vec3(-2, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(road.vertices()[1], glm::vec3(2, 0, 0)), 0.0f, 1e-5f);
  // At the corner the edges meet on the mitre, so both legs keep their full width.
  EXPECT_NEAR(glm::distance(road.vertices()[2], glm::vec3(-2, 0, 12)), 0.0f, 1e-4f);
  // The inner end of the mitre. Both ends lie 2 m from the centre line of each leg, which puts
  // them 2.83 m from the corner point itself.
  EXPECT_NEAR(glm::distance(road.vertices()[3], glm::vec3(2, 0, 8)), 0.0f, 1e-4f);
  // A single point gives no direction to lay a width across, so the result is an empty mesh.
  EXPECT_TRUE(engine::make_road({{0, 0, 0}}, 4.0f).vertices().empty());
}

TEST(RenderMesh, VertexEditsRecomputeTheBoundsAndRecalculatedNormalsFollowTheWinding) {
  Mesh mesh = engine::make_box({1, 1, 1});
  const auto revision = mesh.revision();
  std::vector<glm::vec3> moved = mesh.vertices();
  // The unit box spans -0.5 to 0.5; doubled and raised by 5 it spans 4 to 6 in y and -1 to 1 in x
  // and z.
  for (glm::vec3& v : moved) v = v * 2.0f + glm::vec3(0, 5, 0);
  mesh.set_vertices(moved);
  EXPECT_NE(mesh.revision(), revision);
  EXPECT_EQ(mesh.bounds().min, glm::vec3(-1, 4, -1));
  EXPECT_EQ(mesh.bounds().max, glm::vec3(1, 6, 1));

  // One clockwise-from-above triangle: its recalculated normal points up.
  Mesh flat;
  flat.set_vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
  flat.set_triangles({0, 1, 2});
  flat.recalculate_normals();
  for (const glm::vec3& n : flat.normals()) EXPECT_NEAR(glm::distance(n, glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
  // Index 7 is out of range for three vertices. Setting it is accepted; triangles_valid is what
  // reports it.
  flat.set_triangles({0, 1, 7});
  EXPECT_FALSE(flat.triangles_valid());
}

// The references point to objects that live in `world`, so it has to be declared first. Each test
// gets a fresh set.
struct RenderMeshRenderer : ::testing::Test {
  engine::World world;
  engine::SceneObject& holder = world.create_object("Holder");
  engine::MeshRenderer& renderer = holder.add_component<engine::MeshRenderer>();
};

TEST_F(RenderMeshRenderer, RunTimeVertexEditsMoveTheWorldBoundsAndVisibility) {
  world.create_object("Camera").add_component<engine::Camera>();
  holder.transform().set_position({0, 0, -20});  // behind the camera
  world.run_frame(0.02f);
  EXPECT_FALSE(renderer.is_visible());

  // Skid-mark style: a mesh whose vertices are moved, not its object.
  std::vector<glm::vec3> vertices = renderer.current_mesh().vertices();
  // The object stays at z = -20, so moving the vertices by 40 puts the world bounds' centre at 20,
  // in front of the camera. The bounds are read right after the edit, visibility only after
  // another frame.
  for (glm::vec3& v : vertices) v.z += 40.0f;
  renderer.writable_mesh().set_vertices(vertices);
  EXPECT_NEAR(renderer.world_bounds().center().z, 20.0f, 1e-4f);
  world.run_frame(0.02f);
  EXPECT_TRUE(renderer.is_visible());
}

TEST_F(RenderMeshRenderer, ChangingTheDescriptionRebuildsTheMesh) {
  EXPECT_EQ(renderer.current_mesh().bounds().size(), glm::vec3(1));
  // A plain field write with no call to announce it, so current_mesh has to notice the change when
  // it is next asked.
  renderer.mesh.size = {2, 3, 4};
  EXPECT_EQ(renderer.current_mesh().bounds().size(), glm::vec3(2, 3, 4));
  renderer.mesh.shape = MeshShape::plane;
  EXPECT_EQ(renderer.current_mesh().triangle_count(), 2u);
}

TEST_F(RenderMeshRenderer, WritingASharedMeshCopiesItFirst) {
  auto shared = std::make_shared<Mesh>(engine::make_box({1, 1, 1}));
  engine::MeshRenderer& other = world.create_object("Other").add_component<engine::MeshRenderer>();
  renderer.set_shared_mesh(shared);
  other.set_shared_mesh(shared);
  EXPECT_EQ(&renderer.current_mesh(), &other.current_mesh());

  Mesh& dented = renderer.writable_mesh();
  // Collapses every vertex to one point, so an edit that leaked into the shared mesh would shrink
  // the other renderer's bounds to zero.
  dented.set_vertices(std::vector<glm::vec3>(dented.vertices().size(), glm::vec3(3)));
  EXPECT_NE(&renderer.current_mesh(), &other.current_mesh());
  EXPECT_NE(renderer.current_mesh().id(), other.current_mesh().id());
  EXPECT_EQ(other.current_mesh().bounds().size(), glm::vec3(1)) << "the other user keeps the original";
  EXPECT_EQ(&renderer.writable_mesh(), &dented) << "an unshared mesh is edited in place";

  // A mesh built from the description becomes the renderer's own once written: the description no
  // longer rebuilds it.
  Mesh& own = other.writable_mesh();
  other.mesh.size = {5, 5, 5};
  EXPECT_EQ(&other.current_mesh(), &own);
}

}  // namespace
