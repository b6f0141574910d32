#pragma once
// Gateway spawn points: road nodes that the spawn manager may place traffic on. Each one decides
// for itself whether it may be used right now: never near a traffic light, never while a body
// stands in its cage, never while the player sees its marker from close by, and not while it
// cools down after a use. KrGateWay marks the gateways of a road-building tool; KrGateWayManager
// holds the editor's template for new spawn points.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "traffic/traffic_lights.h"
#include "traffic/waypoints.h"

#include <glm/vec3.hpp>

class KrGateWaySpawnSetup : public engine::Component {
 public:
  COMPONENT(KrGateWaySpawnSetup)
  bool CanSpawn = true;     // free
  bool findplayer = true;   // look the player up at creation
  engine::Ref<engine::SceneObject> playertransform;
  engine::Ref<engine::SceneObject> obj;  // the body that entered the cage
  bool add = false;         // editor: target assignment tool
  bool remove = false;
  bool done = false;
  bool greater = false;
  engine::Ref<engine::SceneObject> temptrans;
  engine::Ref<engine::SceneObject> parent;
  engine::Ref<KrNodeManager> TargetNode;  // first target of a vehicle placed here
  // Editor quick tool.
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
  bool IsTrigger = true;
  bool showpoint = true;
  float groundoffset = 0.1f;
  bool UseQuickTool = true;
  engine::List<engine::Ref<KrTrafficLghtCtrl>> Trafficlight;  // every light of the scene
  bool neverspawn = false;         // must not be used
  bool returnGateUpdate = false;   // cooling down after a use; the state update waits
  bool ConsiderVisibleMeshes = false;  // apply the visibility rule
  bool ClosedTrafficLight = false;     // closed for good: a light is within Sensitivity
  float Sensitivity = 50.0f;           // metres; the node's own value from creation on
  FIELDS(CanSpawn, findplayer, playertransform, obj, add, remove, done, greater, temptrans, parent, TargetNode, size,
         center, IsTrigger, showpoint, groundoffset, UseQuickTool, Trafficlight, neverspawn, returnGateUpdate,
         ConsiderVisibleMeshes, ClosedTrafficLight, Sensitivity)

  // Frees the point when the body in its cage has gone more than 30 m away.
  void CheckTriggerObjectDistance();
  // The cool-down after a use: clears returnGateUpdate after `seconds`.
  engine::Routine Cool(float seconds);
  METHODS(CheckTriggerObjectDistance, Cool)

  // Closes the point for good near a traffic light; finds the player.
  void on_create() override;
  void on_start() override;
  // Frees the point once the vehicle in its cage went back to the pool (roads without overtaking).
  void tick() override;
  // The state update: end of the road, visibility, and what keeps the point closed.
  void late_tick() override;
  void on_trigger_enter(engine::Collider& other) override;
  void draw_debug(engine::DebugDraw& draw) override;

 private:
  // The node this point stands on, when it has one with a NextNode; otherwise the point is
  // closed quietly and for good.
  KrNodeManager* usable_node();
};

// Marks a gateway produced by a road-building tool; the spawn manager can take its candidates
// from these instead of from the tag "Nodes".
class KrGateWay : public engine::Component {
 public:
  COMPONENT(KrGateWay)
};

// The editor's template for new spawn points. In play it only hides the spawn point display; the
// template ("Spawn/Spawn") is loaded by the editing tools, never in play.
class KrGateWayManager : public engine::Component {
 public:
  COMPONENT(KrGateWayManager)
  bool created = false;
  bool ShowSpawnPoint = true;
  engine::Ref<engine::SceneObject> SpawnPrefab;
  FIELDS(created, ShowSpawnPoint, SpawnPrefab)

  void on_start() override;
};
