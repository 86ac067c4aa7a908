// The cutting and frosting scene. First the child cuts the domed top off the baked cake
// with a knife (the knife must pass over hidden dots along the cut line in order) and
// picks one of three cake shapes. Then a dollop of cream lands on the cake and the child
// spreads it with a palette knife: the unfrosted cake is copied into a canvas lying over
// the frosted picture, and every stroke erases the canvas along its path. Hidden cover
// dots on the cake top measure the coverage; a colour panel starts the spreading over in
// another colour; the reset brings the shape chooser back. Next leads on to the icing.
//
// Layout and the cut: phase3_cut.cpp. Frosting, panel and reset: phase4_frosting.cpp.
#pragma once

#include <array>
#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "game/phases/phase_frame.h"
#include "game/toolkit/item_panel.h"

namespace engine {
class Sprite;
class RenderTexture;
}  // namespace engine
class ParticleSetup;

class phase3_phase4 : public cakeparty::PhaseFrame {
public:
    static constexpr int kCutDots = 18;
    static constexpr int kCoverDots = 51;
    static constexpr int kShapes = 3;
    static constexpr int kColours = 15;
    /// The cut completes when this dot is crossed (one dot of the line is never needed).
    static constexpr int kLastCutDot = 16;
    /// The frosting is complete when the count (starting at 1) reaches this.
    static constexpr int kCoverNeeded = 50;
    /// The cake and its stand sit this many `I5_Width` lower on tall frames (cutting and frosting).
    static constexpr float kCakeTallY = -2.6f;

    phase3_phase4();

    /// A new scene holding one cutting and frosting scene (empty when it cannot be built).
    static engine::ScenePtr createScene();
    /// Makes the scene the next button leads to (the icing).
    static std::function<engine::ScenePtr()> nextSceneFactory;

    const char* typeName() const override { return "phase3_phase4"; }

    // --- Cut and shape (phase3_cut.cpp) ---------------------------------------------
    /// Clears `cutSoundGate`.
    void Mng_cutsound();
    /// Clears `knifeVoiceGate`.
    void MngTapsund();
    /// Makes a new, hidden `frostedCake` for `which_cake`; the member refers to the newest.
    void Choose_icing();

    // --- Frosting (phase4_frosting.cpp) -------------------------------------------------
    /// Starts a frosting pass: canvas cleared, counters back to 1, cover dots re-armed after 4 s.
    void Continuos_Call();
    /// Brings the cream blob onto the cake (4.72 s).
    void Cream1_Runaction();
    /// Copies the scene (background, stand, plain cake, blob) into the canvas, once a pass.
    void reset();
    /// Erases the canvas along the stroke from `lastPoint` to `brushPoint`, one dab a pixel.
    void Draw_Render();
    /// Shows the colour panel on its first page.
    void panel_come();
    /// Shows page `panelPage` of the colour strip and sets the arrows.
    void Next_Prev_Show();
    /// Clears `creamSoundGate`.
    void Mng_cutsound2();

    // --- Cut state ------------------------------------------------------------------
    uint8_t cutArmed = 0;
    int nextDot = 1;
    int cutSoundGate = 0;
    int knifeVoiceGate = 0;
    unsigned cutSoundId = 0;
    /// The shape chooser is showing: next, back key, reset, palette knife and panel are ignored.
    uint8_t chooserOpen = 0;

    // --- Frosting state -------------------------------------------------------------
    uint8_t creamArmed = 0;
    int spreadCount = 0;
    int coverCount = 0;
    int creamSoundGate = 0;
    unsigned creamSoundId = 0;
    engine::Vec2 lastPoint{}, brushPoint{};
    /// Set by the reset answer until a shape is chosen again.
    uint8_t resetPending = 0;
    int panelPage = 1;

    // --- Nodes (non-owning pointers into the tree) --------------------------------------
    ParticleSetup* particles = nullptr;
    engine::Sprite* standShadow = nullptr;
    engine::Sprite* cakeStand = nullptr;
    engine::Sprite* cutKnife = nullptr;
    engine::Sprite* cakeBottom = nullptr;
    engine::Sprite* cakeTop = nullptr;
    std::array<engine::Sprite*, kCutDots + 1> cutDots{};  ///< from 1
    engine::Sprite* cutProbe = nullptr;
    engine::Sprite* chooserShade = nullptr;
    engine::Sprite* chooserTitle = nullptr;
    std::array<engine::Sprite*, kShapes + 1> cakePatterns{};  ///< from 1
    engine::Sprite* hintArrow = nullptr;
    engine::Sprite* creamKnife = nullptr;
    engine::Sprite* eraseBrush = nullptr;
    engine::Sprite* plainCake = nullptr;
    engine::Sprite* creamBlob = nullptr;
    engine::Sprite* frostedCake = nullptr;
    engine::RenderTexture* creamCanvas = nullptr;
    std::array<engine::Sprite*, kCoverDots + 1> coverDots{};  ///< from 1
    /// The colour strip: backing, arrows and the fifteen swatches (category 1).
    cakeparty::ItemPanel colourPanel;

    /// A design point on the cake's level: (x, y) design points, y lowered by 2.6 × I5_Width px.
    static engine::Vec2 onCake(float x, float y);
    /// A design offset in window pixels.
    static engine::Vec2 designOffset(engine::Vec2 d);

    /// Palette colour i (1 to 15) of the frosting.
    static engine::Color3B paletteColour(int i);

protected:
    void beforeBackground() override;
    std::string backgroundFile() const override { return "p3_Bg.png"; }
    bool buildScene() override;
    engine::ScenePtr createNextScene() override;
    bool headerButtonAllowed(cakeparty::HeaderButton b) const override;
    const engine::Node* resetBusyMarker() const override;
    bool backKeyAllowed() const override { return !chooserOpen; }
    void resetPhase() override;
    bool sceneTouchBegan(engine::Vec2 world) override;
    void sceneTouchMoved(engine::Vec2 world) override;
    void sceneTouchEnded(engine::Vec2 world) override;

private:
    // Cut (phase3_cut.cpp).
    void buildCutNodes();
    bool pickUpCutKnife(engine::Vec2 p);
    void cutAlong(engine::Vec2 p);
    void cutComplete();
    bool chooseShape(engine::Vec2 p);
    /// Shade, title, shapes flying in and their voices: after the cut and after a reset.
    void bringChooser();
    void setHeaderVisible(bool visible);

    // Frosting (phase4_frosting.cpp).
    void buildFrostingNodes();
    bool pickUpCreamKnife(engine::Vec2 p);
    void spreadAlong(engine::Vec2 p);
    void frostingComplete();
    bool tapPanel(engine::Vec2 p);
    void tint(int colour);
};
