#pragma once
// The waypoint network's editor passes, run by the content tool on a finished scene instead of in
// play: what they store is all that play reads of them.
//   - every live node (KrNodeManager): tagged "Nodes", linked to the "SceneManager" object (which
//     is created with a KrScenemanager when missing), turned to face its NextNode; a junction node
//     loses its empty branches and gets CanSpawn cleared;
//   - every path (KrNodeSystem): `nodelist` = its descendant nodes in hierarchy order; when the
//     count of its descendants (itself included) differs from `max`, the nodes are renamed
//     "Node0", "Node1", … and `lastnodepos` is the last one's position; then `max` = that count;
//   - the scene manager: its switches pushed to every "Nodes" object (marker shown and `drawline`
//     = `shownodes`, `arrowsize`, `UseGizmosSelected`) and `ShowDirection` to the footpath nodes;
//     `nm`/`EHN` list them; its connect/disconnect tool applied to `Pnode` and the picked nodes `t`;
//   - every point ring (KrPath, KrAIPath_Single): `nodes` = its descendants.
// Dormant objects are left out, as the editor leaves them. Running the passes again changes nothing.
#include "tools/levelgen/scene_writer.h"

#include <string>

namespace levelgen {

void apply_node_passes(SceneWriter& scene);

// The same on a scene file, rewritten in place (numbers kept to four decimals, one object per
// line). False, with a message on stderr, when the file cannot be read or is not a scene.
bool apply_node_passes_to_file(const std::string& path);

}  // namespace levelgen
