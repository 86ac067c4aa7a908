// The cake (and the room decoration) travels from scene to scene as a picture: the scene
// that finishes a step draws its nodes into a full-window canvas and saves it in the
// writable directory; the next scene shows that file as one sprite.
//
// Writers call Capture_Cake_Photo(nodes, file) from their own Capture_Cake_Photo().
// Readers call loadCakePhoto(file) while they build.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/sprite.h"

namespace engine {
class Node;
}

namespace cakeparty {

/// The cake picture: written by the icing, extra-toppings and candle steps.
inline constexpr const char* kCakePhotoFile = "Save_CakeImage.png";
/// The room decoration picture: written at the end of each decoration part.
inline constexpr const char* kRoomPhotoFile = "Save_CakeImage_Bg.png";

/// Writable directory + `fileName`; the same string for writer and reader.
std::string cakePhotoPath(const std::string& fileName);

/// Draws `nodes` in order (each with its children and its own transform only, so as it
/// stands in the scene's layer; hidden nodes and nulls draw nothing) into a transparent
/// canvas of 768 × DesignScaleX by 1024 × DesignScaleY pixels and saves it as an RGBA PNG
/// at cakePhotoPath(fileName). First empties the texture cache, so the next sprite made
/// from that path decodes the new file; draws with the running scene's vertical scale at 1
/// and gives it back afterwards. The picture is drawn now and encoded and written on the
/// background worker: a sprite made from the path meanwhile waits for the file, and whether
/// the save worked is told at the start of the next frame, at this frame's time (the trace,
/// --verbose, then `then`). The file is replaced atomically: a failed write leaves the
/// earlier picture whole; the scene goes on either way. `withAlpha` false saves colour only
/// (RGB), as the party's photos are.
void Capture_Cake_Photo(const std::vector<engine::Node*>& nodes, const std::string& fileName, bool withAlpha = true,
                        std::function<void(bool saved)> then = {});

/// A sprite of the saved picture, or an empty sprite (0 × 0, draws nothing) when the file is
/// missing or unreadable.
engine::SpritePtr loadCakePhoto(const std::string& fileName);

}  // namespace cakeparty
