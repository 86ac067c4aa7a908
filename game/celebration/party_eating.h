// Eating the cake: the bite canvas and the dots that tell when the cake is gone. The
// party scene owns the nodes; these helpers hold the rules, so they can be tried on a
// small canvas of their own.
#pragma once

#include <array>
#include <span>

#include "engine/core/geometry.h"
#include "game/app/globals.h"

namespace engine {
class Node;
class RenderTexture;
class Sprite;
}  // namespace engine

namespace cakeparty {

/// Dots that must all be eaten before the cake counts as finished.
inline constexpr int kEatDotCount = 44;

/// Where the eat-check dots stand on the cake while it can be eaten (design points).
/// The first four share one point, so one bite there takes four.
inline constexpr std::array<engine::Vec2, kEatDotCount> kEatPoints{{
    {233, 361}, {233, 361}, {233, 361}, {233, 361}, {272, 384}, {318, 395}, {369, 395}, {415, 395}, {463, 393},
    {504, 382}, {544, 367}, {579, 326}, {568, 273}, {560, 236}, {540, 184}, {502, 155}, {445, 147}, {392, 135},
    {332, 147}, {276, 158}, {280, 158}, {223, 175}, {191, 219}, {197, 271}, {206, 320}, {283, 330}, {362, 345},
    {427, 342}, {489, 327}, {532, 309}, {256, 274}, {274, 230}, {332, 205}, {400, 190}, {458, 208}, {514, 232},
    {322, 279}, {380, 289}, {447, 293}, {492, 278}, {376, 234}, {420, 250}, {325, 342}, {465, 353},
}};

/// The eat-again button waits off screen and comes down to rest on the wall above the
/// girls' heads, between the windows, where it covers no face on any frame.
inline constexpr engine::Vec2 kEatAgainParked{257, 1500};
inline constexpr engine::Vec2 kEatAgainShown{384, 700};

/// Side of the square a touch tests dots with; its lower-left corner is the touch point.
inline constexpr float kEatProbeSide = 50;

/// The bite shape and its scale (absolute, half the picture).
inline constexpr const char* kBiteShape = "p9_eatShape.png";
inline constexpr float kBiteScale = 0.5f;

/// Parks every dot whose box meets the touch square (`touch` in the dots' parent space)
/// and returns how many it took. Dots already parked are far away and never taken twice.
int consumeEatDots(std::span<engine::Sprite* const> dots, engine::Vec2 touch);

/// Puts the dots back on their eating points.
void placeEatDots(std::span<engine::Sprite* const> dots);

/// Draws `picture` into `canvas` where it stands now, at its scale; both share one parent.
void copyIntoCanvas(engine::RenderTexture& canvas, engine::Node& picture);

/// Erases the bite shape, centred on `at` (in the canvas's parent space), from the canvas.
void biteCanvas(engine::RenderTexture& canvas, engine::Vec2 at);

}  // namespace cakeparty
