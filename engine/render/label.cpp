/*
 * Turns a string and its style into a cairo picture and draws it as a texture. Most setters end in
 * relayout(), which measures the text, sets the content size and marks the picture as pending.
 * Rasterising waits for draw() or getRenderedTexture(), unless a scale for drawing ahead is set:
 * then startAhead() queues the same work as a background job on a copy of the style, and
 * takeAhead() collects it. A label can hold two pictures, one at a pixel a point and one at the
 * renderer's scale, and both are dropped when the text or style changes.
 */
#include "engine/render/label.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/background.h"
#include "engine/io/diagnostics.h"
#include "engine/render/renderer.h"
#include "engine/render/text_raster.h"

namespace engine {

namespace {

// Faces that carry Arabic, tried after the requested one.
constexpr const char* kFallbacks = "Noto Sans Arabic, Noto Naskh Arabic, DejaVu Sans, Noto Sans, sans-serif";

// Keeps a runaway size or box from asking for a giant picture.
constexpr float kMaxFontSize = 1000;
constexpr int kMaxSide = 8192;

// Taking each byte as unsigned char matters: std::tolower is undefined for negative values, which
// UTF-8 bytes above 127 would be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isBold(const std::string& name) { return lower(name).find("bold") != std::string::npos; }

// The scale labels' letters are drawn at ahead, 0 for none (see Label::drawLettersAhead).
float gAheadScale = 0;

}  // namespace

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

LabelPtr Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto l = makeNode<Label>();
    l->text_ = text;
    l->fontName_ = fontName;
    // A negative size becomes 0, which relayout() treats as having no text; NaN or infinity
    // becomes 12.
    l->fontSize_ = std::isfinite(fontSize) ? std::clamp(fontSize, 0.f, kMaxFontSize) : 12.f;
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->relayout();
    return l;
}

std::string Label::familiesFor(const std::string& fontName) {
    std::string name = fontName;
    // A font file name stands for its family.
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos) {
        const std::string ext = lower(name.substr(dot));
        // Only these two endings are cut, in either case, so "fonts/Title.TTF" gives "Title" while
        // a family name with some other dot in it stays whole.
        if (ext == ".ttf" || ext == ".otf") name = name.substr(0, dot);
    }
    const std::string l = lower(name);
    // Tested before plain "arial", which would otherwise catch "Arial Rounded" as well.
    if (l.find("arial rounded") != std::string::npos || l.find("rounded") != std::string::npos)
        name = "Comfortaa, Quicksand";
    else if (l.find("arial") != std::string::npos || l.find("helvetica") != std::string::npos || l.empty())
        name = "DejaVu Sans";
    return name + ", " + kFallbacks;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}
void Label::setSystemFontName(const std::string& name) {
    fontName_ = name;
    relayout();
}
void Label::setSystemFontSize(float size) {
    // Unlike at creation, a size that is not finite keeps the current one.
    fontSize_ = std::isfinite(size) ? std::clamp(size, 0.f, kMaxFontSize) : fontSize_;
    relayout();
}
void Label::setDimensions(float width, float height) {
    dimensions_ = {std::isfinite(width) ? std::clamp(width, 0.f, float(kMaxSide)) : 0.f,
                   std::isfinite(height) ? std::clamp(height, 0.f, float(kMaxSide)) : 0.f};
    relayout();
}
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    relayout();
}
void Label::setHorizontalAlignment(TextHAlignment h) {
    hAlign_ = h;
    relayout();
}
void Label::setVerticalAlignment(TextVAlignment v) {
    vAlign_ = v;
    relayout();
}
void Label::setTextColor(Color4B c) {
    textColor_ = c;
    // The size stays; only the pictures are drawn anew.
    scaled_.reset();
    // If no picture was made yet, the pending flag already says what is needed: set with text,
    // clear without. Setting it regardless would make an empty label try to rasterise.
    if (rendered_) {
        rendered_.reset();
        renderPending_ = true;
    }
    // A job already queued holds a copy of the old colour, so it is replaced.
    startAhead();
}
void Label::enableOutline(Color4B color, int width) {
    outlineColor_ = color;
    outlineWidth_ = std::clamp(width, 0, 100);
    relayout();
}
void Label::disableOutline() {
    outlineWidth_ = 0;
    relayout();
}

void Label::warmUpFonts() { warmUpText(); }

// The label is thrown away at once; measuring the sample in relayout() is what sets up the font on
// the calling thread.
void Label::prepareFont(const std::string& fontName, float fontSize, const std::string& sample) {
    createWithSystemFont(sample, fontName, fontSize);
}

TexturePtr Label::getRenderedTexture() {
    if (renderPending_) render();
    return rendered_;
}

void Label::relayout() {
    ahead_.reset();
    rendered_.reset();
    scaled_.reset();
    renderPending_ = false;
    missingGlyphs_ = 0;
    if (text_.empty() || fontSize_ <= 0) {
        // An empty label keeps its box only if both sides are set; otherwise its size is zero.
        setContentSize(dimensions_.width > 0 && dimensions_.height > 0 ? dimensions_ : Size{});
        return;
    }
    const TextExtent logical = measureText(block());
    missingGlyphs_ = logical.missingGlyphs;
    if (missingGlyphs_ > 0)
        diag::report("label \"" + text_ + "\"", "no installed font has some of its characters");
    const float pad = float(outlineWidth_);
    const float textW = dimensions_.width > 0 ? dimensions_.width : logical.width;
    // Must agree with the box drawLetters() works out, or the picture and content size part ways.
    // Unboxed text of 80 x 20 with an outline of 2 gives 84 x 24.
    setContentSize({textW + 2 * pad, dimensions_.height > 0 ? dimensions_.height : logical.height + 2 * pad});
    renderPending_ = true;
    startAhead();
}

void Label::render() {
    renderPending_ = false;
    // Null when the letters were drawn ahead at another scale; that job then stays for draw() to
    // collect.
    rendered_ = takeAhead(1);
    if (!rendered_) rendered_ = rasterise(1);
}

TextBlock Label::block() const {
    return {text_, familiesFor(fontName_), isBold(fontName_), fontSize_, dimensions_.width, hAlign_};
}

struct Label::Letters {
    TextBlock block;
    Size box;
    TextVAlignment vAlign;
    Color4B fill, outline;
    int outlineWidth;
};

// The picture's slot is shared by the label and the job, so dropping this while the job still runs
// leaves the slot alive until the job lets go.
struct Label::Ahead {
    float scale;
    std::shared_ptr<cairo_surface_t*> picture;  // the job's to fill
    std::shared_ptr<BackgroundJob> job;
};

TexturePtr Label::rasterise(float scale) const { return std::make_shared<Texture>(drawLetters(letters(), scale)); }

Label::Letters Label::letters() const {
    return {block(), dimensions_, vAlign_, textColor_, outlineColor_, outlineWidth_};
}

cairo_surface_t* Label::drawLetters(const Letters& l, float scale) {
    const TextBlock& b = l.block;
    const TextExtent logical = measureText(b);
    const float pad = float(l.outlineWidth);
    const float textW = l.box.width > 0 ? l.box.width : logical.width;
    const float textH = logical.height;
    const float boxW = textW + 2 * pad;
    const float boxH = l.box.height > 0 ? l.box.height : textH + 2 * pad;

    // Rounded up so a part pixel at the edge is not cut off: 84.2 points at scale 1.5 is 126.3, so
    // 127 pixels. At least 1, so the surface is never empty.
    const int w = std::clamp(int(std::ceil(boxW * scale)), 1, kMaxSide);
    const int h = std::clamp(int(std::ceil(boxH * scale)), 1, kMaxSide);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    cairo_scale(cr, scale, scale);
    float top = pad;
    if (l.box.height > 0) {
        // With a box 40 high, text 20 high and an outline of 2, the text starts at 2 for top, 10
        // for centre and 18 for bottom.
        if (l.vAlign == TextVAlignment::CENTER) top = (boxH - textH) / 2;
        else if (l.vAlign == TextVAlignment::BOTTOM) top = boxH - textH - pad;
    }
    // Without a box the layout's own width is the widest line; keep its offset so alignment works.
    drawText(cr, b, pad - (l.box.width > 0 ? 0 : logical.x), top, l.fill, l.outline, l.outlineWidth);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    return surf;
}

void Label::drawLettersAhead(float scale) {
    // The upper bound is the one draw() uses: from there on it takes the one-to-one picture, so
    // letters drawn ahead would go unused.
    gAheadScale = std::isfinite(scale) && scale > 0 && scale < kMaxTextScale ? scale : 0;
}

void Label::startAhead() {
    ahead_.reset();
    // Callers set the pending flag first; without it there is no text to draw.
    if (!(gAheadScale > 0) || !renderPending_) return;
    // The job owns what it draws into, so it may run on the worker after this label has moved
    // on; the picture is made of it on this thread.
    auto picture = std::shared_ptr<cairo_surface_t*>(new cairo_surface_t*(nullptr), [](cairo_surface_t** p) {
        if (*p) cairo_surface_destroy(*p);
        delete p;
    });
    // The letters are copied here, on the calling thread, before the job can start.
    auto job = makeBackgroundJob([l = letters(), s = gAheadScale, picture] { *picture = drawLetters(l, s); });
    runInBackground(job);
    ahead_ = std::make_shared<Ahead>(Ahead{gAheadScale, std::move(picture), std::move(job)});
}

TexturePtr Label::takeAhead(float scale) {
    // On a scale mismatch the job is left in place, not dropped.
    if (!ahead_ || std::fabs(ahead_->scale - scale) > 1e-3f) return nullptr;
    ahead_->job->finish();
    // Emptying the slot keeps its deleter from destroying the surface that the texture is made
    // from.
    cairo_surface_t* surface = std::exchange(*ahead_->picture, nullptr);
    ahead_.reset();
    return surface ? std::make_shared<Texture>(surface) : nullptr;
}

void Label::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    // On a target of more pixels a point (a sharp screen), the letters are drawn at its pixels,
    // and the picture at one pixel a point is made only when asked for.
    const float s = r.scale();
    const TexturePtr* picture = &rendered_;
    if (std::fabs(s - 1) > 1e-3f && s < kMaxTextScale) {
        if (!renderPending_ && !rendered_) return;  // no text
        // Both setters' paths clear scaled_, so only a change of the renderer's scale needs the
        // second test.
        if (!scaled_ || scaledAt_ != s) {
            scaled_ = takeAhead(s);
            if (!scaled_) scaled_ = rasterise(s);
            scaledAt_ = s;
        }
        picture = &scaled_;
    } else {
        if (renderPending_) render();
        if (!rendered_) return;
    }
    // Pixels a point in the chosen picture, used below to bring its size back to points.
    const float k = picture == &rendered_ ? 1 : s;
    // The picture is whole pixels; its top edge meets the top of the content box.
    const float tw = float((*picture)->width()), th = float((*picture)->height());
    // At scale 2, content 20.3 points high gives a picture of 41 pixels, or 20.5 points; it is
    // shifted by -0.2, so the extra falls below the box.
    r.drawTexture(**picture, Rect(0, 0, tw, th),
                  nodeToWorld.after(AffineTransform::translation(0, getContentSize().height - th / k))
                      .after(AffineTransform::scaling(1 / k, 1 / k)),
                  getOpacity(), getColor());
}

}  // namespace engine
