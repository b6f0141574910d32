#pragma once
// The waypoint network: paths (KrNodeSystem) whose descendant nodes (KrNodeManager) name the node
// that follows and, at junctions, the branches. Nodes steer nothing; traffic cars, motorcycles and
// the spawners read them. The tag "Nodes", node names, `nodelist` and `max` come from the content
// tool's node pass, never from play.
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

class KrNodeManager : public engine::Component {
 public:
  COMPONENT(KrNodeManager)
  engine::Ref<KrNodeManager> NextNode;             // empty: the road ends here
  engine::Ref<engine::SceneObject> OverTakeNode;   // its presence allows completing an overtake here
  engine::List<engine::Ref<KrNodeManager>> ConnectedNode;  // non-empty: a junction, NextNode unused
  engine::Ref<engine::SceneObject> mesh;           // editor arrow
  float Sensitivity = 0.0f;                        // metres; read by gateway spawn points
  std::string OverTakeType = "None";               // "Left", "Right" or "None"
  bool CanSpawn = true;                            // cleared while a tagged collider is in the trigger
  bool drawline = false;
  bool UseGizmosSelected = true;
  engine::Ref<engine::SceneObject> scenemanager;
  float arrowsize = 2.0f;
  bool done = true;
  FIELDS(NextNode, OverTakeNode, ConnectedNode, mesh, Sensitivity, OverTakeType, CanSpawn, drawline,
         UseGizmosSelected, scenemanager, arrowsize, done)

  void on_create() override;
  // Overtaking side set-up from the parent path.
  void on_start() override;
  // Overtaking node placement, so a path switched between Left and Right follows at once.
  void late_tick() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;
  void draw_debug(engine::DebugDraw& draw) override;
};

class KrNodeSystem : public engine::Component {
 public:
  COMPONENT(KrNodeSystem)
  enum class OverTakeMethod { Left, Right, None };
  enum class AlignAxis { X, Z, free };

  bool done = false;
  engine::Ref<engine::SceneObject> nodeprefab;
  engine::Ref<engine::SceneObject> LastcreatedNode;
  engine::Ref<engine::SceneObject> Pnode;
  engine::List<engine::Ref<engine::SceneObject>> nodelist;  // the path's nodes in hierarchy order
  glm::vec3 lastnodepos{0.0f};
  engine::List<engine::Ref<engine::SceneObject>> g;
  int max = 0;  // descendants (the path included) at the last node pass
  OverTakeMethod GetOverTakeMethod = OverTakeMethod::None;
  // A material equal to the default one counts as empty and is filled from "Node/Trans".
  engine::Material NodeMat;
  AlignAxis GetAlign = AlignAxis::free;
  FIELDS(done, nodeprefab, LastcreatedNode, Pnode, nodelist, lastnodepos, g, max, GetOverTakeMethod, NodeMat,
         GetAlign)

  // Node display: every node marker gets NodeMat.
  void tick() override;
};

ENUM_NAMES(KrNodeSystem::OverTakeMethod, "Left", "Right", "None");
ENUM_NAMES(KrNodeSystem::AlignAxis, "X", "Z", "free");

// Editing switches for all nodes, on the object named "SceneManager". No run-time behaviour.
class KrScenemanager : public engine::Component {
 public:
  COMPONENT(KrScenemanager)
  float ArrowSize = 0.5f;
  engine::Ref<engine::SceneObject> Pnode;
  engine::List<engine::Ref<engine::SceneObject>> t;
  engine::List<engine::Ref<engine::SceneObject>> connectednode;
  bool connect = false;
  bool disconnect = false;
  bool done = false;
  bool shownodes = true;
  bool UseGizmosSelected = true;
  bool ShowDirection = true;
  float TrafficLightSensitivity = 100.0f;
  engine::List<engine::Ref<engine::SceneObject>> EHN;  // the objects of the footpath nodes
  engine::List<engine::Ref<engine::SceneObject>> nm;   // the objects tagged "Nodes"
  FIELDS(ArrowSize, Pnode, t, connectednode, connect, disconnect, done, shownodes, UseGizmosSelected, ShowDirection,
         TrafficLightSensitivity, EHN, nm)
};

// ---- Node advance rule, shared by every follower of the network.

// The node a follower drives to after reaching `reached`, or nothing when the road ends there. At
// a junction the branch is random while `optimizerandom` is set (which clears it), else the first;
// a plain node re-arms the random draw.
std::optional<engine::Ref<KrNodeManager>> node_after(const KrNodeManager& reached, bool& optimizerandom,
                                                     engine::Random& random);

// The rule for a follower component that has reached `target`: moves `target` on and returns true,
// or at the end of the road cancels the follower's repeating calls (when asked), makes its object
// dormant and returns false. An empty `target` is a null reference.
bool advance_target_node(engine::Component& follower, engine::Ref<KrNodeManager>& target, bool& optimizerandom,
                         bool cancel_calls_at_end);
