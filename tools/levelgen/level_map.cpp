/*
 * Draws a level from above as SVG text. The roads come from the level description, while the
 * buildings, cars, lanes, lights and bus come from the scene's JSON, so the picture shows how well
 * the two agree. SceneObjects indexes the scene by id and resolves world poses, Frame maps metres
 * to pixels, and Svg appends shapes to one string through that frame. SVG paints later shapes over
 * earlier ones, so the order of the passes in draw_level_map is the layering.
 */
#include "tools/levelgen/level_map.h"

#include "engine/math/rotation.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace levelgen {
namespace {

using nlohmann::json;

// Position and rotation, without scale. The quaternion is written w first, so the default is no
// rotation.
struct WorldPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
};

// The scene's objects by id, with their poses in the world.
class SceneObjects {
 public:
  // Text that is not JSON makes the parser throw. If an id occurs twice, the later object replaces
  // the earlier one.
  explicit SceneObjects(const std::string& text) {
    const json scene = json::parse(text);
    for (const json& o : scene["objects"]) objects_[o["id"].get<int>()] = o;
  }

  const std::map<int, json>& all() const { return objects_; }
  // Throws std::out_of_range for an unknown id, so a dangling reference stops the drawing.
  const json& at(int id) const { return objects_.at(id); }

  // Climbs the parents recursively and is worked out afresh on each call. A missing position or
  // rotation counts as zero, and the chain of parents must end at a root.
  WorldPose pose(int id) const {
    const json& o = objects_.at(id);
    WorldPose local;
    if (o.contains("position")) local.position = vec3(o["position"]);
    if (o.contains("rotation")) local.rotation = engine::from_euler(vec3(o["rotation"]));
    if (!o.contains("parent")) return local;
    const WorldPose parent = pose(o["parent"].get<int>());
    // The child's offset is turned by the parent before it is added: under a parent at (10, 0, 0)
    // whose z axis points along +x, a child at (0, 0, 5) ends up at (15, 0, 0).
    return {parent.position + parent.rotation * local.position, parent.rotation * local.rotation};
  }

  // The fields of the object's first component of that type, or null.
  static const json* component(const json& o, const std::string& type) {
    if (!o.contains("components")) return nullptr;
    for (const json& c : o["components"])
      if (c["type"] == type) return &c["fields"];
    return nullptr;
  }

  static glm::vec3 vec3(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

 private:
  // Ordered by id, so loops over the objects run in ascending id order. The bus route's polyline
  // relies on this.
  std::map<int, json> objects_;
};

// World metres to picture pixels: x to the right, z (north) up.
struct Frame {
  float min_x = 0, max_z = 0, scale = 1, pad = 20;
  float x(glm::vec3 p) const { return (p.x - min_x) * scale + pad; }
  // Picture y grows downward, so z is subtracted from the top edge. The extra 40 pixels are the
  // title's band: a point at max_z is drawn at y = 60.
  float y(glm::vec3 p) const { return (max_z - p.z) * scale + pad + 40; }
};

std::string num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
  // Small negative values such as -0.04 print as -0.0; they are written as plain zero.
  return std::string(buffer) == "-0.0" ? "0.0" : buffer;
}

class Svg {
 public:
  // Keeps a reference to the frame, which must outlive this object and be filled in before
  // anything is drawn.
  explicit Svg(const Frame& f) : f_(f) {}
  // The string itself, not a copy: text added through it lands between the shapes in order of
  // writing.
  std::string& text() { return out_; }
  std::string pt(glm::vec3 p) const { return num(f_.x(p)) + "," + num(f_.y(p)); }
  // A plan point: its y is the world's z.
  std::string pt(glm::vec2 p) const { return pt(glm::vec3(p.x, 0, p.y)); }

  void polyline(const std::vector<glm::vec2>& line, const std::string& style) {
    out_ += "<polyline points=\"";
    for (std::size_t i = 0; i < line.size(); ++i) out_ += (i ? " " : "") + pt(line[i]);
    out_ += "\" fill=\"none\" " + style + "/>\n";
  }
  // A box of `size` (x, z) turned with the pose, filled.
  void box(const WorldPose& pose, glm::vec2 size, const std::string& style) {
    out_ += "<polygon points=\"";
    // Listed around the edge; in another order the polygon would cross itself.
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
      out_ += (i ? " " : "") +
              pt(pose.position + pose.rotation * glm::vec3(corners[i].x * size.x / 2, 0, corners[i].y * size.y / 2));
    out_ += "\" " + style + "/>\n";
  }
  void line(glm::vec3 a, glm::vec3 b, const std::string& style) {
    out_ += "<line x1=\"" + num(f_.x(a)) + "\" y1=\"" + num(f_.y(a)) + "\" x2=\"" + num(f_.x(b)) + "\" y2=\"" +
            num(f_.y(b)) + "\" " + style + "/>\n";
  }
  // The radius is in pixels, unlike the centre, so dots keep their size at any scale.
  void circle(glm::vec3 c, float r, const std::string& style) {
    out_ += "<circle cx=\"" + num(f_.x(c)) + "\" cy=\"" + num(f_.y(c)) + "\" r=\"" + num(r) + "\" " + style + "/>\n";
  }
  // Placed in pixels, not metres, with y at the text's baseline.
  void label(float x, float y, const std::string& text, int size, const std::string& extra = "") {
    out_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-family=\"sans-serif\" font-size=\"" +
            std::to_string(size) + "\" " + extra + ">" + text + "</text>\n";
  }

 private:
  const Frame& f_;
  std::string out_;
};

// Width and depth; the middle value is the height, which a view from above does not need.
glm::vec2 size_xz(const json& renderer) {
  const json& s = renderer["mesh"]["size"];
  return {s[0].get<float>(), s[2].get<float>()};
}

}  // namespace

std::string draw_level_map(const LevelDescription& level, const std::string& scene) {
  const SceneObjects objects(scene);
  const std::vector<RoadLine> roads = road_lines(level);

  // Fit the roads and what stands beside them into about 1000 pixels.
  glm::vec2 low{1e9f}, high{-1e9f};
  for (const RoadLine& road : roads)
    for (glm::vec2 p : road.line) low = glm::min(low, p), high = glm::max(high, p);
  // 35 m on each side leaves room for what stands beside the outermost roads, as the fit looks at
  // centre lines alone.
  low -= glm::vec2(35.0f);
  high += glm::vec2(35.0f);
  Frame f;
  f.min_x = low.x;
  f.max_z = high.y;
  // The longer side decides. Roads spanning 300 by 150 m become 370 by 220 m with the margin, so
  // 1000 / 370 = 2.7 pixels per metre. Areas up to 250 m a side reach the cap of 4.
  f.scale = std::min({1000.0f / (high.x - low.x), 1000.0f / (high.y - low.y), 4.0f});
  // At least 900 pixels, so that the legend's long lines have room on a narrow level.
  const float width = std::max(900.0f, (high.x - low.x) * f.scale + 2 * f.pad);
  // 40 pixels above for the title and 60 below for the counts and the legend.
  const float height = (high.y - low.y) * f.scale + 2 * f.pad + 40 + 60;
  Svg svg(f);
  // An alias of the drawing's own string, so raw text written here and the shapes drawn through
  // svg share one sequence.
  std::string& out = svg.text();
  out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
        "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\">\n";
  // Arrowheads that lines refer to by id. refX 9 puts the tip close to the line's end, so it
  // touches the node it points at.
  out +=
      "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"5\" markerHeight=\"5\" "
      "orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#1f8fbf\"/></marker>"
      "<marker id=\"branch\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"5\" markerHeight=\"5\" "
      "orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#e07b00\"/></marker></defs>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#8fb574\"/>\n";
  const std::string title = "Level " + level.name + (level.title.empty() ? "" : ": " + level.title);
  svg.label(f.pad, 30, title, 22, "font-weight=\"bold\"");

  // Roads: pavement, asphalt, centre line.
  const float kerb_width = level.road_width + 6.0f;
  // Each layer is drawn for all roads before the next begins; road by road, a crossing road's
  // pavement would cut across the route's asphalt.
  for (const RoadLine& road : roads)
    svg.polyline(road.line,
                 "stroke=\"#b9b6ae\" stroke-width=\"" + num(kerb_width * f.scale) + "\" stroke-linejoin=\"round\"");
  for (const RoadLine& road : roads)
    svg.polyline(road.line, "stroke=\"#4a4a50\" stroke-width=\"" + num(level.road_width * f.scale) +
                                "\" stroke-linejoin=\"round\"");
  for (const RoadLine& road : roads)
    svg.polyline(road.line, "stroke=\"#e8e8dc\" stroke-width=\"1\" stroke-dasharray=\"6,6\"");

  // What the scene holds, in scene order within each kind.
  std::vector<glm::vec3> lights;
  // Gathered ahead of the lanes because the spawn test needs them, but drawn after them so the
  // dots stay on top.
  for (const auto& [id, o] : objects.all())
    if (SceneObjects::component(o, "KrTrafficLghtCtrl")) lights.push_back(objects.pose(id).position);
  int spawn_points = 0, nodes = 0;
  for (const auto& [id, o] : objects.all()) {
    const WorldPose pose = objects.pose(id);
    const std::string name = o["name"].get<std::string>();
    const json* renderer = SceneObjects::component(o, "MeshRenderer");
    // Boxes need a renderer for their size, so an object without one is left out.
    if (name == "Building" && renderer)
      svg.box(pose, size_xz(*renderer), "fill=\"#d8cfc0\" stroke=\"#8a8070\"");
    else if (name == "ParkedCar" && renderer)
      svg.box(pose, size_xz(*renderer), "fill=\"#d8d028\" stroke=\"#6b6614\"");
    else if (o.value("tag", "") == "Finish" && renderer)
      svg.box(pose, size_xz(*renderer), "fill=\"#f07020\"");
    else if (name == "FootpathNode")
      svg.circle(pose.position, 2.0f, "fill=\"#6a4f8a\"");
  }
  for (const auto& [id, o] : objects.all()) {
    const json* node = SceneObjects::component(o, "KrNodeManager");
    if (!node) continue;
    ++nodes;
    const glm::vec3 here = objects.pose(id).position;
    // A node with branches is a junction even if it also has a NextNode, and then just the
    // branches are drawn.
    const bool junction = node->contains("ConnectedNode") && !(*node)["ConnectedNode"].empty();
    if (junction)
      for (const json& branch : (*node)["ConnectedNode"])
        svg.line(here, objects.pose(branch["ref"].get<int>()).position,
                 "stroke=\"#e07b00\" stroke-width=\"1.5\" stroke-dasharray=\"4,3\" marker-end=\"url(#branch)\"");
    else if (node->contains("NextNode"))
      svg.line(here, objects.pose((*node)["NextNode"]["ref"].get<int>()).position,
               "stroke=\"#1f8fbf\" stroke-width=\"1.5\" marker-end=\"url(#arrow)\"");
    svg.circle(here, 2.0f, "fill=\"#1f8fbf\"");
    // Where the spawn manager can put traffic: the road goes on for two more nodes without a
    // junction, and no light is within the node's sensitivity.
    bool spawn = !junction && node->contains("NextNode");
    // Looks one node further. In a lane A, B, C that ends at C, A qualifies because B has a next
    // node, and B does not because C has none.
    if (spawn) {
      const json& next = objects.at((*node)["NextNode"]["ref"].get<int>());
      const json* next_node = SceneObjects::component(next, "KrNodeManager");
      spawn = next_node && next_node->contains("NextNode");
    }
    // Without the field the distance is 0, and no light can rule the node out.
    const float sensitivity = node->value("Sensitivity", 0.0f);
    for (glm::vec3 light : lights)
      if (glm::length(light - here) < sensitivity) spawn = false;
    // A node with the gateway component counts as a spawn point whatever the tests above found.
    if (spawn || SceneObjects::component(o, "KrGateWaySpawnSetup")) {
      ++spawn_points;
      svg.circle(here, 4.0f, "fill=\"none\" stroke=\"#1040c0\" stroke-width=\"2\"");
    }
  }
  for (glm::vec3 light : lights) svg.circle(light, 4.5f, "fill=\"#d02020\" stroke=\"#202020\" stroke-width=\"1.5\"");

  // The bus's route, its start and the goal.
  const auto find = [&](const std::string& name) {
    // The root object of that name with the lowest id. 0 stands for none, which the if statements
    // below take as false.
    for (const auto& [id, o] : objects.all())
      if (o["name"] == name && !o.contains("parent")) return id;
    return 0;
  };
  if (const int route = find("BusRoute")) {
    std::vector<glm::vec2> points;
    // Direct children in id order, so the points must have been written in driving order.
    for (const auto& [id, o] : objects.all())
      if (o.value("parent", 0) == route) {
        const glm::vec3 p = objects.pose(id).position;
        points.push_back({p.x, p.z});
      }
    svg.polyline(points, "stroke=\"#ffd400\" stroke-width=\"3\" stroke-dasharray=\"10,5\"");
  }
  // A fixed 6 by 14 m box, turned with the object; its size is not read from the scene.
  if (const int goal = find("MissionZone"))
    svg.box(objects.pose(goal), {6, 14}, "fill=\"#20c060\" fill-opacity=\"0.8\" stroke=\"#0a5020\"");
  for (const auto& [id, o] : objects.all())
    if (o.value("tag", "") == "Player") {
      const WorldPose bus = objects.pose(id);
      svg.box(bus, {2.5f, 12.0f}, "fill=\"#ffffff\" stroke=\"#202020\" stroke-width=\"1.5\"");
      // 10 m from the bus's centre along its own z axis, which is 4 m beyond the front of the 12 m
      // box, so the facing is visible.
      svg.line(bus.position, bus.position + bus.rotation * glm::vec3(0, 0, 10),
               "stroke=\"#202020\" stroke-width=\"2\" marker-end=\"url(#arrow)\"");
    }

  // Legend and counts.
  const float y = height - 40;
  // Junctions, road width and route length come from the description, the other figures from the
  // scene. A four-armed junction should add four lights and a tee three, which makes a mismatch
  // easy to spot.
  const std::string counts = std::to_string(level.junctions.size()) + " junctions, " + std::to_string(lights.size()) +
                             " lights, " + std::to_string(nodes) + " lane nodes, " + std::to_string(spawn_points) +
                             " spawn points; road " + num(level.road_width) + " m wide, route " +
                             num(polyline_length(level.route)) + " m";
  // The three text lines sit 40, 24 and 10 pixels above the bottom edge, inside the band reserved
  // in the height.
  svg.label(f.pad, y, counts, 13);
  svg.label(f.pad, y + 16,
            "yellow dashes: bus route · white box: bus start · green: goal · red: lights · blue arrows: lanes", 11);
  svg.label(f.pad, y + 30,
            "orange dashes: junction branches · blue rings: spawn points · purple dots: footpath nodes · "
            "yellow boxes: parked cars · orange: Finish obstacles",
            11);
  out += "</svg>\n";
  return out;
}

}  // namespace levelgen
