// Whether the game may end when someone asks it to: as usual, or only on a grown-up's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cakeparty {

/// Shows `text` with `buttons`; returns the index of the button pressed, -1 when none was.
using AskFn = std::function<int(const std::string& text, const std::vector<std::string>& buttons)>;

/// A sum a grown-up answers at a glance and a small child does not: the buttons hold the
/// right answer among near misses.
struct GrownUpSum {
    int a = 0, b = 0;
    std::vector<int> choices;
    size_t right = 0;  ///< index of a + b in `choices`
};

/// The sum for `seed` (two numbers from 11 to 49, four choices).
GrownUpSum makeGrownUpSum(uint32_t seed);

enum class QuitRequest {
    BackKey,      ///< the main screen's back key: asks "Do you want to quit?" as always
    CloseWindow,  ///< the window's close button: leaves at once unless quitting is off
};

class QuitGate {
public:
    /// `allowed`: the parent's quit setting. `ask` defaults to SDL's message box.
    explicit QuitGate(bool allowed, AskFn ask = {}, uint32_t seed = 0);
    /// True when the program should end for this request; with quitting off only the grown-up's
    /// right answer to a fresh sum lets it.
    bool allows(QuitRequest r);
    bool quitAllowed() const { return allowed_; }

private:
    bool allowed_;
    AskFn ask_;
    uint32_t seed_;
};

/// SDL's message box; Escape presses the first button, Return the second of two.
int askWithMessageBox(const std::string& text, const std::vector<std::string>& buttons);

}  // namespace cakeparty
