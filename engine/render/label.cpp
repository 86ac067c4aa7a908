#include "engine/render/label.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/background.h"
#include "engine/io/diagnostics.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// Faces that carry Arabic, tried after the requested one.
constexpr const char* kFallbacks = "Noto Sans Arabic, Noto Naskh Arabic, DejaVu Sans, Noto Sans, sans-serif";

// Keeps a runaway size or box from asking for a giant picture.
constexpr float kMaxFontSize = 1000;
constexpr int kMaxSide = 8192;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isBold(const std::string& name) { return lower(name).find("bold") != std::string::npos; }

PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const std::string& fontName, float size, Size dims,
                        TextHAlignment h) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
    cairo_font_options_destroy(fo);
    pango_layout_context_changed(layout);

    PangoFontDescription* fd = pango_font_description_new();
    const std::string families = Label::familiesFor(fontName);
    pango_font_description_set_family(fd, families.c_str());
    pango_font_description_set_absolute_size(fd, double(size) * PANGO_SCALE);
    if (isBold(fontName)) pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);

    if (dims.width > 0) {
        pango_layout_set_width(layout, int(dims.width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    // Alignment follows the screen, not the script: a left-aligned Arabic line stays on the left
    // (its letters still run right to left).
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_alignment(layout, h == TextHAlignment::CENTER ? PANGO_ALIGN_CENTER
                                       : h == TextHAlignment::RIGHT ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
    // Invalid UTF-8 would make pango complain; the text is shown as far as it is valid.
    const char* end = nullptr;
    g_utf8_validate(text.data(), gssize(text.size()), &end);
    pango_layout_set_text(layout, text.data(), int(end - text.data()));
    return layout;
}

}  // namespace

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

LabelPtr Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto l = makeNode<Label>();
    l->text_ = text;
    l->fontName_ = fontName;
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
        if (ext == ".ttf" || ext == ".otf") name = name.substr(0, dot);
    }
    const std::string l = lower(name);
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
    // The size stays; only the picture is drawn anew.
    if (rendered_) {
        rendered_.reset();
        renderPending_ = true;
    }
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

void Label::warmUpFonts() {
    static std::shared_ptr<BackgroundJob> job;
    if (job) return;
    job = makeBackgroundJob([] {
        // Laying out one line in the game's faces loads the font catalogue and sorts the
        // fallbacks, work that lives on process-wide and that every later layout reuses.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(s);
        for (const char* face : {"Arial Rounded MT Bold", "Arial"}) {
            PangoLayout* layout = makeLayout(cr, "Aa", face, 20, {}, TextHAlignment::LEFT);
            PangoRectangle ink, logical;
            pango_layout_get_pixel_extents(layout, &ink, &logical);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    });
    runInBackground(job);
}

void Label::prepareFont(const std::string& fontName, float fontSize) {
    createWithSystemFont("Aa", fontName, fontSize);
}

TexturePtr Label::getRenderedTexture() {
    if (renderPending_) render();
    return rendered_;
}

void Label::relayout() {
    rendered_.reset();
    scaled_.reset();
    renderPending_ = false;
    missingGlyphs_ = 0;
    if (text_.empty() || fontSize_ <= 0) {
        setContentSize(dimensions_.width > 0 && dimensions_.height > 0 ? dimensions_ : Size{});
        return;
    }
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* mcr = cairo_create(scratch);
    PangoLayout* layout = makeLayout(mcr, text_, fontName_, fontSize_, dimensions_, hAlign_);
    missingGlyphs_ = pango_layout_get_unknown_glyphs_count(layout);
    if (missingGlyphs_ > 0)
        diag::report("label \"" + text_ + "\"", "no installed font has some of its characters");
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const float pad = float(outlineWidth_);
    const float textW = dimensions_.width > 0 ? dimensions_.width : float(logical.width);
    setContentSize({textW + 2 * pad, dimensions_.height > 0 ? dimensions_.height : float(logical.height) + 2 * pad});
    g_object_unref(layout);
    cairo_destroy(mcr);
    cairo_surface_destroy(scratch);
    renderPending_ = true;
}

void Label::render() {
    renderPending_ = false;
    scaled_.reset();
    rendered_ = rasterise(1);
}

TexturePtr Label::rasterise(float scale) const {
    // Measure on a scratch surface, then draw into a picture of the right size.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* mcr = cairo_create(scratch);
    PangoLayout* layout = makeLayout(mcr, text_, fontName_, fontSize_, dimensions_, hAlign_);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const float pad = float(outlineWidth_);
    const float textW = dimensions_.width > 0 ? dimensions_.width : float(logical.width);
    const float textH = float(logical.height);
    const float boxW = textW + 2 * pad;
    const float boxH = dimensions_.height > 0 ? dimensions_.height : textH + 2 * pad;

    const int w = std::clamp(int(std::ceil(boxW * scale)), 1, kMaxSide);
    const int h = std::clamp(int(std::ceil(boxH * scale)), 1, kMaxSide);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    cairo_scale(cr, scale, scale);
    pango_cairo_update_layout(cr, layout);
    float top = pad;
    if (dimensions_.height > 0) {
        if (vAlign_ == TextVAlignment::CENTER) top = (boxH - textH) / 2;
        else if (vAlign_ == TextVAlignment::BOTTOM) top = boxH - textH - pad;
    }
    // Without a box the layout's own width is the widest line; keep its offset so alignment works.
    cairo_move_to(cr, pad - (dimensions_.width > 0 ? 0 : logical.x), top);
    if (outlineWidth_ > 0) {
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, outlineColor_.r / 255.0, outlineColor_.g / 255.0, outlineColor_.b / 255.0,
                              outlineColor_.a / 255.0);
        cairo_set_line_width(cr, 2.0 * outlineWidth_);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, pad - (dimensions_.width > 0 ? 0 : logical.x), top);
    }
    cairo_set_source_rgba(cr, textColor_.r / 255.0, textColor_.g / 255.0, textColor_.b / 255.0,
                          textColor_.a / 255.0);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    auto picture = std::make_shared<Texture>(surf);

    g_object_unref(layout);
    cairo_destroy(mcr);
    cairo_surface_destroy(scratch);
    return picture;
}

void Label::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (renderPending_) render();
    if (!rendered_) return;
    // On a target of more pixels a point (a sharp screen), the letters are drawn at its pixels.
    const float s = r.scale();
    const TexturePtr* picture = &rendered_;
    if (std::fabs(s - 1) > 1e-3f && s < kMaxTextScale) {
        if (!scaled_ || scaledAt_ != s) {
            scaled_ = rasterise(s);
            scaledAt_ = s;
        }
        picture = &scaled_;
    }
    const float k = picture == &rendered_ ? 1 : s;
    // The picture is whole pixels; its top edge meets the top of the content box.
    const float tw = float((*picture)->width()), th = float((*picture)->height());
    r.drawTexture(**picture, Rect(0, 0, tw, th),
                  nodeToWorld.after(AffineTransform::translation(0, getContentSize().height - th / k))
                      .after(AffineTransform::scaling(1 / k, 1 / k)),
                  getOpacity(), getColor());
}

}  // namespace engine
