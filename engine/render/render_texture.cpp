/*
 * Keeps a canvas: one ARGB32 cairo surface that a renderer draws into and a texture shows, with
 * saving to PNG on the calling thread or in the background. Drawing and clearing go through the
 * renderer and then tell the texture what changed. A background save reads the same pixels without
 * copying them, so drawNode(), clear() and renderer() first wait for the remembered save. When the
 * surface could not be made, texture and renderer are both null and the drawing calls do nothing.
 */
#include "engine/render/render_texture.h"
#include "engine/render/save_observer.h"

#include <algorithm>

#include "engine/core/background.h"
#include "engine/io/atomic_file.h"
#include "engine/io/diagnostics.h"
#include "engine/render/png_writer.h"
#include "engine/render/premultiplied.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

// Keeps a bad size from asking cairo for an impossible surface.
constexpr int kMaxSide = 16384;

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 127.5 and so 128. NaN and both infinities
// count as 0; the test comes before the clamp, which would let NaN through.
uint8_t unit(float v) { return uint8_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f) * 255)); }

}  // namespace

// Sides are clamped, so 20000 becomes 16384 and a negative one 0. A zero side leaves the canvas
// without texture or renderer, which the other methods test for.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({float(width_), float(height_)});
    if (width_ > 0 && height_ > 0) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            texture_ = std::make_shared<Texture>(s);
            renderer_ = std::make_unique<Renderer>(s, true);
        } else {
            diag::report("canvas", "cannot make a canvas of that size");
            cairo_surface_destroy(s);
            // The size returns to zero so that it agrees with there being no pixels.
            width_ = height_ = 0;
            setContentSize({});
        }
    }
}

RenderTexturePtr RenderTexture::create(int width, int height) { return makeNode<RenderTexture>(width, height); }

// Nothing to set up: the renderer exists from construction on, and what was drawn before stays.
void RenderTexture::begin() {}

void RenderTexture::beginWithClear(float r, float g, float b, float a) { clear(r, g, b, a); }

void RenderTexture::drawNode(Node& node) {
    // A canvas is not drawn into itself, as that would read the surface being written.
    if (!renderer_ || &node == this) return;
    // Before the visit, since the visit may change pixels that a save is still reading.
    waitForSave();
    node.visit(*renderer_, AffineTransform::identity());
    markDrawn();
}

// Callers have checked renderer_; texture_ is set along with it in the constructor, so neither is
// tested here.
void RenderTexture::markDrawn() {
    // The picture tells the frames showing it what changed, so they draw only that again.
    const std::optional<PixelBox> drawn = renderer_->takeDrawn();
    if (drawn) texture_->markModified(*drawn);
    else texture_->markModified();
}

// The same visit as drawNode() makes, but with the renderer in its preparing mode, and without
// marking the texture. The mode must be switched off again, or the next drawNode() would run in
// it.
void RenderTexture::prepareStamps(Node& node) {
    if (!renderer_ || &node == this) return;
    renderer_->setPreparingStamps(true);
    node.visit(*renderer_, AffineTransform::identity());
    renderer_->setPreparingStamps(false);
}

void RenderTexture::end() {
    if (!renderer_) return;
    renderer_->flush();
    markDrawn();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (!renderer_) return;
    waitForSave();
    renderer_->clear({unit(r), unit(g), unit(b), unit(a)});
    markDrawn();
}

Image RenderTexture::newImage() const {
    if (!texture_) return {};
    return Image::fromSurface(texture_->surface());
}

namespace {

// Fills a PNG row from a canvas row: with alpha, or as RGB over black.
void canvasRow(const uint32_t* row, int width, bool withAlpha, uint8_t* out) {
    // Half-transparent red is stored premultiplied as 0x80800000 and comes out as 128, 0, 0.
    if (!withAlpha) {
        // Over black, as Image::saveToFile does: that is the premultiplied colour itself.
        for (int x = 0; x < width; ++x, out += 3)
            out[0] = uint8_t(row[x] >> 16), out[1] = uint8_t(row[x] >> 8), out[2] = uint8_t(row[x]);
        return;
    }
    for (int x = 0; x < width; ++x, out += 4) {
        const uint32_t p = row[x];
        if (p >> 24 == 255) {  // opaque: nothing to undo
            out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p), out[3] = 255;
            continue;
        }
        // Undoes the premultiplication, as PNG keeps straight alpha: 0x80400000 has alpha 128 and
        // red 64, and (64 * 255 + 64) / 128 gives red 128.
        const Color4B c = unpremultiply(p);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    }
}

// The function returned holds a bare pointer into the surface, so the surface must outlive it. The
// flush makes cairo finish pending drawing before the pixels are read directly, and rows are found
// by the stride because it may be wider than the pixels.
std::function<void(int, uint8_t*)> canvasRows(cairo_surface_t* s, int width, bool withAlpha) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const size_t stride = size_t(cairo_image_surface_get_stride(s));
    return [data, stride, width, withAlpha](int y, uint8_t* out) {
        canvasRow(reinterpret_cast<const uint32_t*>(data + size_t(y) * stride), width, withAlpha, out);
    };
}

// Writes the encoded picture atomically; false (with the reason under --verbose) when either fails.
bool writeEncoded(const std::string& path, const std::string& png) {
    // An empty string is how the encoder tells of failure. The write is then skipped, so no empty
    // file replaces what is at `path`.
    if (png.empty()) diag::report(path, "cannot encode the picture");
    return !png.empty() && writeFileAtomic(path, png);
}

bool writeCanvas(const std::string& path, cairo_surface_t* s, int width, int height, bool withAlpha) {
    return writeEncoded(path, encodePngRows(width, height, withAlpha ? 4 : 3, canvasRows(s, width, withAlpha)));
}

// A save on the worker, reading the canvas's pixels (it keeps a reference to them; the canvas
// waits for it before it is drawn into again). Encoded a band of rows a step, then written.
class CanvasSaveJob : public BackgroundJob {
public:
    // Takes its own reference, so the pixels last even if the canvas goes first. Null pixels are
    // allowed: the job then ends at its first step, unsaved.
    CanvasSaveJob(std::string path, cairo_surface_t* pixels, int width, int height, bool withAlpha)
        : path_(std::move(path)), pixels_(pixels ? cairo_surface_reference(pixels) : nullptr), width_(width),
          height_(height), withAlpha_(withAlpha) {}
    ~CanvasSaveJob() override {
        if (pixels_) cairo_surface_destroy(pixels_);
    }
    // Has a meaning once the job is finished; until then it is false.
    bool saved() const { return saved_; }

protected:
    void work() override {
        while (!step()) {
        }
    }
    // Not to be called again after it has returned true: with the encoder gone, another call would
    // set saved_ to false.
    bool step() override {
        if (pixels_ && !encoder_) {
            encoder_ = std::make_unique<PngRowEncoder>(width_, height_, withAlpha_ ? 4 : 3);
            rows_ = canvasRows(pixels_, width_, withAlpha_);
        }
        // Rows a step: a canvas 800 wide has 3200 bytes a row, so 32768 / 3200 gives 10. Above
        // 8192 wide the division gives 0, and max() raises it to 1; with 0 rows a step the encoder
        // would never advance and work() would never end.
        if (encoder_ && !encoder_->addRows(rows_, std::max(1, int(kBandBytes / (size_t(std::max(width_, 1)) * 4)))))
            return false;
        saved_ = encoder_ && writeEncoded(path_, encoder_->finish());
        encoder_.reset();
        // Releases the pixels now and not when the job goes; the null keeps the destructor from
        // releasing them twice.
        if (pixels_) cairo_surface_destroy(pixels_);
        pixels_ = nullptr;
        return true;
    }

private:
    static constexpr size_t kBandBytes = 32 * 1024;  ///< about this many canvas bytes a step
    std::string path_;
    cairo_surface_t* pixels_;
    int width_, height_;
    bool withAlpha_, saved_ = false;
    std::unique_ptr<PngRowEncoder> encoder_;
    std::function<void(int, uint8_t*)> rows_;
};

}  // namespace

// Encodes and writes before returning. Each way out notifies the save observer once, of success or
// of failure.
bool RenderTexture::saveToFile(const std::string& path, bool withAlpha) const {
    if (!texture_) {
        diag::report(path, "cannot save an empty canvas");
        notifyPngSaveFailed(path);
        return false;
    }
    // Rows go straight from the canvas to the encoder: a full-window picture copy costs a
    // capture more than it saves.
    if (!writeCanvas(path, texture_->surface(), width_, height_, withAlpha)) {
        notifyPngSaveFailed(path);
        return false;
    }
    notifyPngSaved(path, width_, height_, withAlpha);
    return true;
}

void RenderTexture::saveToFileInBackground(const std::string& path, bool withAlpha,
                                           std::function<void(bool saved)> then) const {
    // An empty canvas still gets a job, with null pixels, so `then` hears of the failure by the
    // same route and on a later frame, not from within this call.
    if (!texture_) diag::report(path, "cannot save an empty canvas");
    cairo_surface_t* pixels = nullptr;
    if (texture_) {
        pixels = texture_->surface();
        cairo_surface_flush(pixels);
    }
    auto job = std::make_shared<CanvasSaveJob>(path, pixels, width_, height_, withAlpha);
    saving_ = job;
    noteFileBeingWritten(path, job);
    runInBackground(job);
    // Copied so that the callback below needs nothing from the canvas, which may be gone when it
    // runs.
    const int w = width_, h = height_;
    if (pixels) TextureCache::getInstance().expectPicture(path, w, h, job);
    // The callback holds a bare pointer to the job, not a share of it, and so depends on the job
    // passed beside it being kept until the callback has run.
    deliverNextFrame(job, [job = job.get(), path, w, h, withAlpha, then = std::move(then)] {
        TextureCache& cache = TextureCache::getInstance();
        // The cache is settled before the observer and `then` are told, so code they run finds it
        // up to date.
        cache.forgetExpectedPicture(path);
        if (!job->saved()) cache.removeTextureForKey(path);  // whatever the file holds is read anew
        if (job->saved()) notifyPngSaved(path, w, h, withAlpha);
        else notifyPngSaveFailed(path);
        if (then) then(job->saved());
    });
}

// Forgets the job once it is finished, so later drawing pays for no more than a null test.
void RenderTexture::waitForSave() {
    if (!saving_) return;
    saving_->finish();
    saving_.reset();
}

// The caller may draw with what it gets, so the wait happens here. It covers a save begun before
// this call, not a later one, so fetch the renderer anew after starting a save. Drawing done this
// way is flushed and marked on the texture by end(). Null when the canvas has no surface.
Renderer* RenderTexture::renderer() {
    waitForSave();
    return renderer_.get();
}

void RenderTexture::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!texture_) return;
    r.drawTexture(*texture_, Rect(0, 0, float(width_), float(height_)), nodeToWorld, getOpacity(), getColor(),
                  blend_);
}

}  // namespace engine
