// The room choice both the room-decoration scene and the party show: a wall with three
// doors drops in over a dimmed scene; a tapped door opens on its room, another tap moves
// the choice, and the scene's own next confirms it.
#pragma once

#include <array>

#include "engine/core/geometry.h"

namespace engine {
class Layer;
class Node;
class Sprite;
}  // namespace engine

namespace cakeparty {

inline constexpr int kRoomDoors = 3;

/// What the scenes differ in.
struct DoorChoiceDef {
    int layerZ = 0;          ///< the door layer in the host
    int shadeZ = 0;          ///< the dimming shade in the host, below the doors
    float layerScaleY = 1;   ///< the door layer's vertical scale
    float restY = 0;         ///< where the door layer settles (window points)
};

/// The nodes of one room choice (doors from 1); non-owning, the host holds them.
struct DoorChoiceNodes {
    engine::Layer* layer = nullptr;
    engine::Sprite* shade = nullptr;
    engine::Sprite* wall = nullptr;
    std::array<engine::Sprite*, kRoomDoors + 1> insides{};   ///< the open doors, each showing its room
    std::array<engine::Sprite*, kRoomDoors + 1> outsides{};  ///< the closed doors over them
};

/// Builds the shade and the door layer on `host`: the layer starts 3000 points up, comes back
/// at once and holds 2.5 s (no choice meanwhile); the wall drops in after 0.2 s with
/// "Panel Entry.mp3"; the doors drop and unfold, door n after 0.3 + 0.2 n s.
DoorChoiceNodes buildDoorChoice(engine::Node* host, const DoorChoiceDef& def);

/// Door n chosen: `whichBg` = n, its closed door opened (and marked taken, opacity 254), the
/// others closed and free again, the shade locked for 1 s, sparkles in the doorway, the
/// door's praise (cutting `voiceId`, the new id returned) and "Door Select.mp3".
unsigned chooseRoomDoor(const DoorChoiceNodes& doors, int n, unsigned voiceId);

/// The closed door (1..3) under `world` that can be chosen now, or 0.
int roomDoorAt(const DoorChoiceNodes& doors, engine::Vec2 world);

}  // namespace cakeparty
