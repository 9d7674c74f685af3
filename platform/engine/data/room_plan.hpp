#pragma once
// Rooms from a plan: an object's "plan" lists rooms (a name, the centre of the floor, the floor's
// width and depth, the height) and the doors between them, and expands into the rooms' floors,
// ceilings and walls (each a solid box with its collider), put before the object's own children:
//
//   "plan": {"height": 3, "floor": "Ward_Floor_Mat", "wall": "Ward_Wall_Mat",
//            "ceiling": "Ward_Ceiling_Mat",
//            "rooms": [{"name": "Lobby", "at": [0, 3], "size": [6, 6]},
//                      {"name": "North Corridor", "at": [0, 14.5], "size": [3, 17], "open":
//                      ["south"]}],
//            "doors": [{"between": ["Lobby", "North Corridor"], "at": 0, "width": 3}]}
//
// A room's "height", "floor", "wall" and "ceiling" replace the plan's. Each room is, in order:
// "<room> Floor" (0.2 thick, its top at 0), "<room> Ceiling" (0.2 thick on top of the walls,
// reaching over them), then the south (lowest z), north, west and east walls: the solid pieces
// "<room> <Side> Wall <n>" left between the doorways, from the lowest coordinate up, and a lintel
// "<room> <Side> Lintel <n>" over each doorway (doorways are "doorHeight" high, 2.2 unless the
// plan says). A door sits on the wall two rooms share, "at" the coordinate along it (x on a
// south or north wall, z on a west or east one), "width" wide; both rooms get the doorway. A side
// a room lists as "open" is a doorway as wide as the side (a corridor that ends in a room).
// Walls are 0.2 thick and centred on the room's edge, so two rooms that meet share a wall line.
// A doorway out of the plan is one room's: {"room": "Washroom", "side": "north", "at": 4.4,
// "width": 1.2, "to": "Washroom Stall"}, "to" saying where it leads (no room of the plan).
//
// Problems (a door between rooms that share no wall, or that does not fit on it, a room the
// plan does not have, a door out of the plan that does not say where it leads, rooms that
// overlap, an open side that leads into no room) are reported with
// `where`; the rooms are still built.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// The objects the plan expands to, in order.
nlohmann::json expand_room_plan(const nlohmann::json& plan, const std::string& where,
                                std::vector<std::string>& problems);

// Dressing that follows the rooms of a plan, written where the dressing belongs (a level's look
// file) as an entry of its objects:
//
//   {"dress": "Level 14 Area",
//    "bands": {"material": "Rescue_Band_Mat", "height": 1, "skip": ["Washroom"]},
//    "lamps": {"model": "ceiling_light", "overrides": [...], "spacing": 3.5, "most": 9}}
//
// It expands into objects placed under the object with that id ("parent"), in order: a band on
// each face of every wall piece ("<wall> Band A" on the lower side, "Band B" on the higher, 0.14
// high and 0.012 thick, at "height"), then each room's ceiling lamps ("<room> Ceiling Lamp <n>",
// the model hanging 0.053 under the ceiling) in a grid of cells about "spacing" metres (at least
// one, at most "most" a room), column by column, the lamp turned along the room's longer side.
// Rooms in "skip" get no bands. `built` is what the plan of that object expanded to.
nlohmann::json dress_rooms(const nlohmann::json& entry, const nlohmann::json& built,
                           const std::string& where, std::vector<std::string>& problems);

}  // namespace engine
