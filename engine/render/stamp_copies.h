// Stamp copies made ahead on the background worker: a brush's turned copies are made while
// the game waits for a touch, so the first stroke only blits them. A stroke that needs a copy
// still being made takes it (finishing the work itself if the worker has not started it), so
// what is drawn never depends on the worker's speed.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/geometry.h"

namespace engine {

/// Where a stamp's copy lies and how it is made: picture pixels -> copy pixels, the copy's size.
struct StampCopyPlan {
    AffineTransform toCopy;
    int width = 0, height = 0;
    bool alphaOnly = false;
};

/// ARGB32 `s` cut to the box of its non-transparent pixels, keeping only their alpha (A8) when
/// `alphaOnly`; takes over `s`. The result's device offset puts that box where it was.
cairo_surface_t* cropToInk(cairo_surface_t* s, bool alphaOnly);

/// A copy of ARGB32 `s` that only the worker reads: the original stays the main thread's alone.
std::shared_ptr<cairo_surface_t> privateCopy(cairo_surface_t* s);

/// The copy `plan` describes, from `picture` (ARGB32), cut to its ink; null when it cannot be
/// made without cairo (the caller then makes it itself).
cairo_surface_t* makeStampCopy(cairo_surface_t* picture, const StampCopyPlan& plan);

/// Starts making the copy stored under `key` for picture `owner` (its pixels at `version`) on the
/// worker, from a private copy of `picture`, unless one is already on its way.
void prepareStampCopy(const std::string& key, uint64_t owner, uint64_t version, cairo_surface_t* picture,
                      const StampCopyPlan& plan);
/// The copy prepared under `key` (the caller owns it), finishing it first if needed; null when
/// none was prepared or it could not be made.
cairo_surface_t* takePreparedStampCopy(const std::string& key);
/// How many prepared copies wait to be taken.
size_t preparedStampCopies();
/// Drops what was prepared for picture `owner` (it is going away).
void forgetPreparedStampCopies(uint64_t owner);

}  // namespace engine
