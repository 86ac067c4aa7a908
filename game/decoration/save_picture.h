// Draws a list of nodes into a full-window canvas and saves it in the writable directory.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace cakeparty {

/// Empties the texture cache, draws `nodes` in order (nulls skipped) with their own
/// transforms into a transparent 768 × DSX by 1024 × DSY canvas, and saves it with
/// alpha as writable directory + `file`. The running scene's vertical scale is 1
/// while drawing. False when the save failed.
bool savePicture(const std::vector<engine::Node*>& nodes, const std::string& file);

}  // namespace cakeparty
