// Told of every picture the engine saves (the runner's trace lists them).
#pragma once

#include <functional>
#include <string>

namespace engine {

using PngSaveObserver = std::function<void(const std::string& path, int width, int height, bool alpha)>;

/// Replaces the observer; an empty one switches it off.
void setPngSaveObserver(PngSaveObserver observer);
/// Called by whatever saved a picture, after the file is in place.
void notifyPngSaved(const std::string& path, int width, int height, bool alpha);

}  // namespace engine
