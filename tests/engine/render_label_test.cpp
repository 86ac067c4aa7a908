/*
 * Checks text labels by their content size and by their pixels, read either from the texture a
 * label renders for itself or from a frame it is drawn into. Most bounds are loose or relative, so
 * they don't pin exact glyph widths. Labels are changed in place and measured again, which shows
 * that size and picture keep up with the setters. The test of letters drawn ahead also switches
 * settings that lie outside any one label, and puts them back before it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/background.h"
#include "engine/render/label.h"
#include "engine/render/renderer.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

// A null texture, which an empty label has, counts as zero. Alpha must pass 128, so the faint rims
// of smoothed letters are left out.
int opaquePixels(const TexturePtr& t) {
    int n = 0;
    if (!t) return 0;
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) n += t->pixelAt(x, y).a > 128;
    return n;
}

}  // namespace

TEST(Label, SizeFollowsTheText) {
    auto shortL = Label::createWithSystemFont("Cake", "Arial", 30);
    auto longL = Label::createWithSystemFont("Cake and candles", "Arial", 30);
    auto twoLines = Label::createWithSystemFont("Cake\nand candles", "Arial", 30);
    auto bigger = Label::createWithSystemFont("Cake", "Arial", 60);
    EXPECT_STREQ(shortL->typeName(), "Label");
    EXPECT_GT(shortL->getContentSize().width, 0);
    EXPECT_GT(longL->getContentSize().width, shortL->getContentSize().width);
    // Twice the lines, or below twice the font size, should come to about twice the height; 1.5
    // leaves room for line spacing and rounding.
    EXPECT_GT(twoLines->getContentSize().height, 1.5f * shortL->getContentSize().height);
    EXPECT_GT(bigger->getContentSize().height, 1.5f * shortL->getContentSize().height);

    // Growing the text grows the label.
    const float before = shortL->getContentSize().width;
    shortL->setString("Cake!!!");
    EXPECT_GT(shortL->getContentSize().width, before);
    shortL->setString("");
    EXPECT_EQ(shortL->getContentSize(), Size(0, 0));
    EXPECT_FALSE(shortL->getRenderedTexture());

    // A fixed box is the size, however short the text.
    auto boxed = Label::createWithSystemFont("Hi", "Arial", 20, {200, 80}, TextHAlignment::CENTER,
                                             TextVAlignment::CENTER);
    EXPECT_EQ(boxed->getContentSize(), Size(200, 80));
}

TEST(Label, ArabicAndTheRoundedTitleFontHaveRealGlyphs) {
    auto arabic = Label::createWithSystemFont("نعم", "Arial Rounded MT Bold", 40);
    EXPECT_GT(arabic->getContentSize().width, 10);
    // The missing count and the inked pixels are checked together: a font could claim the glyphs
    // and still draw nothing.
    EXPECT_EQ(arabic->getMissingGlyphCount(), 0);
    EXPECT_GT(opaquePixels(arabic->getRenderedTexture()), 20);

    auto title = Label::createWithSystemFont("Happy Birthday", "Arial Rounded MT Bold", 40);
    EXPECT_EQ(title->getMissingGlyphCount(), 0);
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // family list begins with that name. The bare font name and a font file's path must both lead
    // there.
    EXPECT_EQ(Label::familiesFor("Arial Rounded MT Bold").rfind("Comfortaa", 0), 0u);
    EXPECT_EQ(Label::familiesFor("fonts/Arial Rounded MT Bold.ttf").rfind("Comfortaa", 0), 0u);
}

TEST(Label, AlignmentColourAndOutline) {
    // Left and right alignment put a short line at opposite sides of a wide box.
    auto column = [](TextHAlignment h) {
        auto l = Label::createWithSystemFont("ab", "DejaVu Sans", 20, {200, 30}, h);
        const TexturePtr t = l->getRenderedTexture();
        // Starting from the width means a picture without ink returns the full width, which would
        // fail the left-aligned check.
        int minX = t->width();
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x)
                if (t->pixelAt(x, y).a > 128) minX = std::min(minX, x);
        return minX;
    };
    EXPECT_LT(column(TextHAlignment::LEFT), 20);
    EXPECT_GT(column(TextHAlignment::CENTER), 60);
    EXPECT_GT(column(TextHAlignment::RIGHT), 150);

    auto l = Label::createWithSystemFont("OOO", "DejaVu Sans", 40);
    l->setTextColor({255, 0, 0, 255});
    // Taken before the outline is added, as the label is changed in place and its width is
    // compared below.
    const Size plain = l->getContentSize();
    bool red = false;
    const TexturePtr t = l->getRenderedTexture();
    for (int y = 0; y < t->height() && !red; ++y)
        for (int x = 0; x < t->width() && !red; ++x) red = isColor(t->pixelAt(x, y), kRed, 4);
    EXPECT_TRUE(red);

    l->enableOutline({0, 0, 255, 255}, 3);
    EXPECT_GT(l->getContentSize().width, plain.width);
    bool blue = false;
    // The texture is asked for again, since `t` was fetched before the outline was set.
    const TexturePtr o = l->getRenderedTexture();
    for (int y = 0; y < o->height() && !blue; ++y)
        for (int x = 0; x < o->width() && !blue; ++x) blue = isColor(o->pixelAt(x, y), kBlue, 4);
    EXPECT_TRUE(blue);

    // Drawn as a node, centred on its position.
    l->setPosition(100, 50);
    Renderer r(200, 100);
    l->visit(r, AffineTransform::identity());
    const Image img = r.readPixels();
    int covered = 0;
    for (int x = 0; x < 200; ++x) covered += img.at(x, 50).a > 0;
    // Row 50 runs through the label's centre. Ink there, with column 2 still empty, shows the text
    // sits around x = 100 and does not spread over the whole frame.
    EXPECT_GT(covered, 20);
    EXPECT_EQ(img.at(2, 50).a, 0);
}

// At two pixels a point the letters are drawn at those pixels, and they follow the label's
// colour and text as they change; its one-a-point picture is still there when asked for.
TEST(Label, DrawnSharpFollowsChanges) {
    auto l = Label::createWithSystemFont("OOO", "DejaVu Sans", 40);
    l->setPosition(100, 50);
    // Counts the pixels near `want`, whichever colour that is, in a fresh 400 by 200 pixel frame.
    // The label is captured by reference, so each call draws it as it stands at that moment.
    const auto reddest = [&](Color4B want) {
        Renderer r(200, 100, 2);
        l->visit(r, AffineTransform::identity());
        const Image img = r.readPixels();
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += isColor(img.at(x, y), want, 4);
        return n;
    };
    l->setTextColor({255, 0, 0, 255});
    const int red = reddest(kRed);
    EXPECT_GT(red, 400);
    l->setTextColor({0, 0, 255, 255});
    // Letters kept from before the colour change would still show up as red here.
    EXPECT_EQ(reddest(kRed), 0);
    EXPECT_GT(reddest(kBlue), 400);
    l->setString("O");
    // One O in place of three should leave about a third of the ink, well under half.
    EXPECT_LT(reddest(kBlue), red / 2);
    const TexturePtr plain = l->getRenderedTexture();
    ASSERT_TRUE(plain);
    // The texture must be the one-a-point picture even after frames drawn at two; an O at size 40
    // drawn at two would be about twice as wide.
    EXPECT_LT(plain->width(), 60);
    l->setString("");
    EXPECT_EQ(reddest(kBlue), 0);
}

// Letters drawn ahead on the worker, or by the first draw while the worker is held up, are the
// ones drawn when first shown, at the screen's scale and at another, after changes made
// while they were being drawn.
TEST(Label, LettersDrawnAheadAreTheOnesDrawnWhenShown) {
    // Each call makes a new label and changes its colour and outline after creation, so letters
    // begun early may be out of date by the time it is drawn. The raw bytes are returned, so the
    // comparisons are exact.
    const auto shown = [](float scale) {
        auto l = Label::createWithSystemFont("Happy\nbirthday", "Arial Rounded MT Bold", 30, {220, 90},
                                             TextHAlignment::CENTER, TextVAlignment::CENTER);
        l->setTextColor({200, 40, 90, 255});
        l->enableOutline({255, 255, 255, 255}, 2);
        l->setPosition(120, 50);
        waitForBackgroundIdle(10);
        Renderer r(240, 100, scale);
        l->visit(r, AffineTransform::identity());
        return r.readPixels().rgba;
    };
    for (const float scale : {1.f, 2.f}) {
        // The reference picture is taken with the setting at 0, before any scale is given to draw
        // ahead at.
        Label::drawLettersAhead(0);
        const std::vector<uint8_t> plain = shown(scale);
        for (const bool held : {false, true}) {
            // The worker is held before the label exists, so it cannot have the letters ready and
            // the draw itself has to produce them.
            pauseBackgroundWorker(held);
            Label::drawLettersAhead(scale);
            EXPECT_EQ(shown(scale), plain) << "at " << scale << (held ? ", worker held" : "");
            // Picks the scale that is not being drawn, 2 for 1 and 1 for 2, so letters prepared at
            // the wrong size must not reach the frame.
            Label::drawLettersAhead(scale == 1 ? 2 : 1);
            EXPECT_EQ(shown(scale), plain) << "at " << scale << ", drawn ahead at another scale";
            // Released at the end of each round, so a held worker is not left behind for later
            // tests.
            pauseBackgroundWorker(false);
        }
    }
    Label::drawLettersAhead(0);
}

TEST(Label, OddInputIsHarmless) {
    // The bytes ff and fe cannot occur in UTF-8, so only "ok" is valid text. The negative font
    // size gives an empty label until a real size is set.
    auto bad = Label::createWithSystemFont(std::string("ok\xff\xfe"), "", -5);
    EXPECT_EQ(bad->getContentSize(), Size(0, 0));
    bad->setSystemFontSize(20);
    EXPECT_GT(bad->getContentSize().width, 0);  // the valid start is shown
    // A width that is not a number, a huge height and a negative outline go in together; the check
    // is simply that drawing returns, and no pixels are compared.
    bad->setDimensions(NAN, 1e9f);
    bad->enableOutline({}, -4);
    Renderer r(10, 10);
    bad->visit(r, AffineTransform::identity());
}
