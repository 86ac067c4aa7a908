/*
 * Holds two process-wide callbacks, one for saved pictures and one for failed saves. Setting one
 * replaces the last, and notifying calls it directly on the caller's thread, or does nothing when
 * it is empty.
 */
#include "engine/render/save_observer.h"

namespace engine {
namespace {
PngSaveObserver& observer() {
    static PngSaveObserver o;
    return o;
}
PngSaveFailureObserver& failureObserver() {
    static PngSaveFailureObserver o;
    return o;
}
}  // namespace

void setPngSaveFailureObserver(PngSaveFailureObserver o) { failureObserver() = std::move(o); }

void notifyPngSaveFailed(const std::string& path) {
    if (failureObserver()) failureObserver()(path);
}

void setPngSaveObserver(PngSaveObserver o) { observer() = std::move(o); }

void notifyPngSaved(const std::string& path, int width, int height, bool alpha) {
    if (observer()) observer()(path, width, height, alpha);
}

}  // namespace engine
