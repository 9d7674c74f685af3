#pragma once
// An editing-time tool for scene data, not a game component: tidies a level-list object so its
// children read "Level_1", "Level_2", ... each with its boat "Boat_N" (tagged "Boat") and the
// boat's parts untagged and solid.
namespace engine {
class SceneObject;
}

namespace level_objects {

// Puts `level_list` at the world origin and names and tags its children as above. A boat part
// without a collider gets a solid box collider the size of its mesh (our engine's stand-in for a
// non-convex mesh collider); a part's existing collider is made solid.
void validate_me(engine::SceneObject& level_list);

}  // namespace level_objects
