// Set-up for the party scene tests: the decoration set-up with a party scene running and
// helpers that plant candles the way a child does (pick an icon, move onto a slot, let go)
// and that bring the scene to its party as the room scene's return would.
#pragma once

#include "engine/core/layer.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/celebration/phase_7.h"
#include "tests/game/decoration_fixture.h"

namespace celebrationtest {

using engine::Vec2;

class PartyTest : public decorationtest::DecorationTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DecorationTest::SetUp());
        party = start<phase_7>();
        ASSERT_NE(party, nullptr);
        advance(1.1f);  // past the entry voice and the back key's first second
    }

    /// World point of a design point of the party layer.
    Vec2 at(Vec2 design) const { return world(party, design); }
    Vec2 slotPoint(int s) const { return at(phase_7::slotPosition(s)); }

    /// Shows category c (its button tapped, the lock waited out).
    void showCategory(int c) {
        tap(centre(party->categoryButtons[size_t(c)]));
        advance(1.0f);
    }
    /// Picks icon i of the shown category and lets it go at `to` (world), after one move
    /// there; then waits out the locks. True when a candle was planted.
    bool plantAt(int i, Vec2 to) {
        const int before = party->placedCandleCount;
        const int c = party->candlePanel.category;
        down(centre(party->candlePanel.item(c, i)));
        move(to);
        up(to);
        advance(1.6f);
        return party->placedCandleCount == before + 1;
    }
    /// The room scene's return, as phase_7 sees it, and the loading and candle drop after it.
    void returnFromRoom() {
        which_phase_part = 4;
        step();
        advance(1.2f);
    }
    /// Where the finger goes so the lighter's tip probe is centred on `wick` (the layer
    /// is not squeezed in tests, so world and layer points agree).
    static Vec2 fingerForWick(Vec2 wick) { return {wick.x + 140, wick.y - 38}; }
    /// The wick of planted candle k (world).
    Vec2 wickOf(int k) const {
        const auto box = party->plantedCandle(k)->getBoundingBox();
        return party->convertToWorldSpace({box.getMidX(), box.getMaxY()});
    }

    phase_7* party = nullptr;
};

}  // namespace celebrationtest
