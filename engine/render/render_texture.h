// An off-screen canvas that nodes are drawn into, read back from, saved as PNG, and shown as a node.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/background.h"
#include "engine/core/node.h"
#include "engine/render/blend_func.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class RenderTexture;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

class RenderTexture : public Node {
public:
    /// A transparent canvas of `width` x `height` pixels (negative sizes count as 0); anchor (0.5, 0.5),
    /// content size the canvas in points (one pixel per point).
    RenderTexture(int width, int height);
    static RenderTexturePtr create(int width, int height);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    /// Starts a drawing pass without clearing.
    void begin();
    /// Starts a drawing pass on a canvas cleared to (r, g, b, a), each 0..1.
    void beginWithClear(float r, float g, float b, float a);
    /// Draws `node` and its children into the canvas with the node's own transform only (its
    /// parent's and the scene's are not applied); a hidden node draws nothing. Works outside a pass too.
    void drawNode(Node& node);
    /// Draws nothing, but has the copies that drawing the stamp sprites of `node` (as drawNode
    /// would, at its present turn and scale) needs made on the background worker, for every
    /// half-pixel place: a stroke of them drawn later only blits.
    void prepareStamps(Node& node);
    /// Ends the pass; the pixels are ready to read.
    void end();
    /// Clears the canvas to (r, g, b, a), each 0..1.
    void clear(float r, float g, float b, float a);

    /// The pixels, rows top-down.
    Image newImage() const;
    /// Saves the pixels as PNG with alpha or as RGB; atomic; false (and a diagnostic) on failure.
    bool saveToFile(const std::string& path, bool withAlpha = true) const;
    /// The same save done on the background worker: the pixels as they are now are encoded and
    /// written there (drawing into the canvas again first waits for that), and the outcome (the
    /// save observers, then `then`) is told at the start of the next frame, at this frame's time.
    /// Pictures read from `path` through the texture cache meanwhile wait for the write.
    void saveToFileInBackground(const std::string& path, bool withAlpha = true,
                                std::function<void(bool saved)> then = {}) const;

    /// The canvas as a picture, shared (a sprite made from it shows the live canvas).
    const TexturePtr& getTexture() const { return texture_; }
    /// The renderer that draws into the canvas, for callers drawing by hand (once a save in the
    /// background has read the pixels).
    Renderer* renderer();

    /// How the canvas combines with what is under it when shown; normal by default.
    void setBlendFunc(BlendFunc f) { blend_ = f; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "RenderTexture"; }

private:
    int width_, height_;
    TexturePtr texture_;
    std::unique_ptr<Renderer> renderer_;
    BlendFunc blend_ = BlendFunc::normal();
    mutable std::shared_ptr<BackgroundJob> saving_;  ///< a save still reading the pixels

    void waitForSave();
    /// A new version of the picture, changed where the canvas's renderer drew since the last.
    void markDrawn();
};

}  // namespace engine
