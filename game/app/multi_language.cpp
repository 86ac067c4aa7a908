/*
 * Answers straight from towerPositions without copying, so a returned text must not be kept past a
 * clear or refill of that dictionary.
 */
#include "game/app/multi_language.h"

#include "game/app/globals.h"

namespace {
constexpr size_t kShownColumn = 13;
}

const char* MultiLanguageString(const char* key) {
    if (!key) return "";
    const auto it = towerPositions.find(key);
    if (it == towerPositions.end() || !it->second.isArray()) return "";
    const engine::PlistArray& columns = it->second.asArray();
    if (columns.size() <= kShownColumn || !columns[kShownColumn].isString()) return "";
    return columns[kShownColumn].asString().c_str();
}
