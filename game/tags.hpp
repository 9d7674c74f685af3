#pragma once
// Every object tag the game's rules compare or set. Scenes tag their objects with these texts; code
// names them only through these constants, so a rename is one edit here and one in the scenes.
#include <array>

namespace tags {

// The player's rig (the first-person kit finds the player by the same tag).
inline constexpr const char* kPlayer = "Player";
// What an object's tag reads when nothing tagged it (the engine's default).
inline constexpr const char* kUntagged = "Untagged";

// The use check: what the player acts on with Use or Fire.
inline constexpr const char* kUsable = "Usable";
inline constexpr const char* kDoor = "Door";
inline constexpr const char* kDoor2 = "Door2";
inline constexpr const char* kDoorTheater = "DoorTheater";
inline constexpr const char* kSwitchBoard = "SwitchBoard";
inline constexpr const char* kStartCpu = "Start CPU";
inline constexpr const char* kGarbage = "Garbage";
inline constexpr const char* kFire = "Fire";
inline constexpr const char* kFlesh = "Flesh";
inline constexpr const char* kPipe = "Pipe";
inline constexpr const char* kWayPoint = "WayPoint";
// The four chairs of the set-up level and their places: the prefix followed by 1..4.
inline constexpr const char* kChairPrefix = "PickUpObj";
inline constexpr const char* kChairPlacePrefix = "Level4WayPoint";
inline constexpr std::array<const char*, 4> kChairs = {"PickUpObj1", "PickUpObj2", "PickUpObj3",
                                                       "PickUpObj4"};
inline constexpr std::array<const char*, 4> kChairPlaces = {"Level4WayPoint1", "Level4WayPoint2",
                                                            "Level4WayPoint3", "Level4WayPoint4"};

// The markers that end a walk-there level when the player enters them.
inline constexpr const char* kLevel1WayPoint1 = "Level1WayPoint1";
inline constexpr const char* kLevel2WayPoint1 = "Level2WayPoint1";
inline constexpr const char* kLevel6WayPoint1 = "Level6WayPoint1";

// Objects found by their tag.
inline constexpr const char* kCameraHandler = "Camera Handler";
inline constexpr const char* kBody = "Body";
inline constexpr const char* kIconAd = "Icon Ad";
inline constexpr const char* kBoat = "Boat";

}  // namespace tags
