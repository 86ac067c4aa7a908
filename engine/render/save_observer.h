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

/// Told of every picture the engine failed to save (the old file, if any, is still whole).
using PngSaveFailureObserver = std::function<void(const std::string& path)>;
void setPngSaveFailureObserver(PngSaveFailureObserver observer);
void notifyPngSaveFailed(const std::string& path);

}  // namespace engine
