// A line or block of text in a system font, its letters laid out and drawn by the platform
// (text_raster.h): line breaks, alignment, colour, outline, a fixed box. Arabic and other right-to-left scripts are shaped and drawn right to left.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/render/texture.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextBlock;
class Label;
using LabelPtr = std::shared_ptr<Label>;

class Label : public Node {
public:
    /// Empty text, anchor (0.5, 0.5).
    Label();

    /// `text` (UTF-8, '\n' breaks lines) in the font family `fontName` at `fontSize` points; a box of
    /// `dimensions` (0 x 0: fit the text) with the given alignment. Never null.
    static LabelPtr createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                         Size dimensions = {}, TextHAlignment hAlign = TextHAlignment::LEFT,
                                         TextVAlignment vAlign = TextVAlignment::TOP);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return fontName_; }
    /// Points.
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    /// Box the text is wrapped and aligned in; 0 x 0 fits the box to the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    /// Colour of the letters (white by default); the node colour still multiplies it.
    void setTextColor(Color4B c);
    Color4B getTextColor() const { return textColor_; }
    /// Draws an outline `width` points wide around the letters.
    void enableOutline(Color4B color, int width = 1);
    void disableOutline();

    /// The rendered text as a picture (null for empty text).
    TexturePtr getRenderedTexture();
    /// Characters no installed font could draw (shown as boxes); 0 when every one has a glyph.
    int getMissingGlyphCount() const { return missingGlyphs_; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "Label"; }

    /// The fontconfig family list a font name is drawn with (rounded face for the game's title font,
    /// with Arabic-capable fallbacks).
    static std::string familiesFor(const std::string& fontName);
    /// Starts loading the fonts' catalogue on a worker thread, so the first label a scene makes
    /// does not pay for it inside a frame. Safe to call more than once.
    static void warmUpFonts();
    /// Sets up, on this thread, the font that labels in `fontName` at `fontSize` points use, so the
    /// first such label made later does not (fonts are set up per thread and per size). Letters
    /// the font lacks come from a fallback, set up at its first use: `sample` holds the letters
    /// to set up for.
    static void prepareFont(const std::string& fontName, float fontSize, const std::string& sample = "Aa");
    /// From now on, labels made or changed have their letters drawn at `scale` pixels a point (the
    /// screen's) on the background worker, so a scene's labels are ready by its first frame; 0
    /// (the default) draws them when first shown.
    static void drawLettersAhead(float scale);

private:
    /// Measures the text (content size); the picture is drawn later, once, when first needed,
    /// so a label styled by several setters in a row is rasterised only once.
    void relayout();
    void render();
    /// The text as the platform's text drawing takes it.
    TextBlock block() const;
    /// The text drawn at `scale` pixels a point.
    TexturePtr rasterise(float scale) const;
    /// What the letters' picture is drawn from: a copy, which a worker may draw from while the
    /// label changes.
    struct Letters;
    Letters letters() const;
    static cairo_surface_t* drawLetters(const Letters& l, float scale);
    /// Has the letters drawn ahead at the scale drawLettersAhead() gave (when one was, and there
    /// is text), dropping what was being drawn ahead before.
    void startAhead();
    /// The letters drawn ahead at `scale` (waiting for them if need be), or null when none were.
    TexturePtr takeAhead(float scale);
    /// Beyond this many pixels a point the letters are scaled up from the one-to-one picture.
    static constexpr float kMaxTextScale = 8;

    std::string text_, fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    int missingGlyphs_ = 0;
    TexturePtr rendered_;
    TexturePtr scaled_;  // drawn at the screen's pixels, when they are not one a point
    float scaledAt_ = 0;
    bool renderPending_ = false;
    struct Ahead;
    std::shared_ptr<Ahead> ahead_;
};

}  // namespace engine
