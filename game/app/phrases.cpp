/*
 * Gathers the phrases from the arrays that the screens use into one list; null entries are
 * skipped, and a phrase met again keeps its first place, compared by text.
 */
#include "game/app/phrases.h"

#include <algorithm>
#include <span>

#include "game/phases/phase_values.h"

std::vector<std::string> gamePhrases() {
    std::vector<std::string> out;
    auto add = [&out](std::span<const char* const> keys) {
        for (const char* k : keys)
            if (k && std::find(out.begin(), out.end(), k) == out.end()) out.emplace_back(k);
    };
    add(kWelcomeKeys);
    add(cakeparty::kHomeTextKeys);
    for (const cakeparty::FrameTexts& t : cakeparty::kFrameTexts) add(t.resetKeys);
    add(kRoomQuestionKeys);
    add(kPhotoSavedKeys);
    add(kPhotoNotSavedKeys);
    return out;
}
