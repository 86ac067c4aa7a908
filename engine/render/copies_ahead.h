// Copies of big pictures in target pixels made on the background worker ahead of the frame
// that blits them: a scene's background enlarged onto a sharp screen costs a frame's worth of
// resampling, once for the frame that first shows it and again for its copy. A frame that
// needs a copy still being made finishes it itself, and a copy gives the pixels the picture
// drawn through gives, so what is drawn never depends on the worker's speed.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/geometry.h"

namespace engine {

/// How a prepared copy is made: the rectangle (x0, y0)..(x1, y1) of a picture (its pixels,
/// `whole` when that is all of it) through `toCopy` into a clear picture of `width` x `height`.
struct CopyPlan {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool whole = false;
    AffineTransform toCopy;
    int width = 0, height = 0;
};

/// The copy `plan` describes, made from `surface` (ARGB32); null when it cannot be made.
/// `opaque` tells whether every pixel of it is.
cairo_surface_t* makePreparedCopy(cairo_surface_t* surface, const CopyPlan& plan, bool* opaque);

/// A renderer's copies on their way, by the key they are stored under once made.
class CopiesAhead {
public:
    /// At most this many on their way at once (each a frame's worth of pixels, or near).
    static constexpr size_t kMost = 3;
    /// Starts making `plan`'s copy of `surface`, whose pixels `pixels` names (picture, version,
    /// piece, tint), under `key` on the worker, from a private copy of its pixels, unless it is
    /// on its way; `frame` counts the renderer's frames. `early` when asked for by a frame not
    /// shown (see take).
    void prepare(const std::string& key, const std::string& pixels, cairo_surface_t* surface, const CopyPlan& plan,
                 uint64_t frame, bool early);
    /// The copy made under `key` (the caller owns it) and whether it is opaque. When `due` (the
    /// renderer would make it now), finished here if the worker has not done it. Otherwise only
    /// one asked for early (which the renderer does only for copies that give exactly the
    /// pixels drawing through gives) and done: elsewhere a copy and the drawing through may
    /// differ in the last bit at an edge, so what is drawn never depends on the worker. Null
    /// when none is on its way (or it could not be made).
    cairo_surface_t* take(const std::string& key, bool due, bool* opaque);
    /// Whether any asked for early is on its way.
    bool anyEarly() const;
    /// Whether the one asked for early under `key` is still being made.
    bool stillMaking(const std::string& key) const;
    /// Drops those not asked for in the last `frames` frames before `frame`.
    void forgetOlder(uint64_t frame, uint64_t frames);
    size_t size() const { return jobs_.size(); }

private:
    class Job;
    struct Entry {
        std::shared_ptr<Job> job;
        uint64_t asked = 0;
        bool early = false;
    };
    /// Once none is on its way, the private copy goes too.
    void letGoOfPicture();
    std::unordered_map<std::string, Entry> jobs_;
    // The last pixels copied for the worker: a picture that moves asks for a copy at each
    // place, all made from one private copy of it.
    std::string copied_;
    std::shared_ptr<cairo_surface_t> picture_;
};

}  // namespace engine
