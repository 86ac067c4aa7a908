#include "desktop/quit_gate.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#endif

#include <algorithm>
#include <chrono>
#include <random>

namespace cakeparty {

GrownUpSum makeGrownUpSum(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> term(11, 49);
    GrownUpSum s;
    s.a = term(rng);
    s.b = term(rng);
    const int sum = s.a + s.b;
    // Misses a tens digit or a units digit away, so guessing by size does not help.
    s.choices = {sum, sum + 10, sum - 10, sum + (rng() % 2 ? 1 : -1)};
    std::shuffle(s.choices.begin(), s.choices.end(), rng);
    s.right = size_t(std::find(s.choices.begin(), s.choices.end(), sum) - s.choices.begin());
    return s;
}

QuitGate::QuitGate(bool allowed, AskFn ask, uint32_t seed)
    : allowed_(allowed), ask_(ask ? std::move(ask) : AskFn(askWithMessageBox)), seed_(seed) {
    if (seed_ == 0) seed_ = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool QuitGate::allows(QuitRequest r) {
    if (allowed_) return r == QuitRequest::CloseWindow || ask_("Do you want to quit?", {"No", "Yes"}) == 1;
    const GrownUpSum s = makeGrownUpSum(seed_++);
    std::vector<std::string> buttons = {"Keep playing"};
    for (int c : s.choices) buttons.push_back(std::to_string(c));
    const std::string text = "A grown-up can end the game.\nWhat is " + std::to_string(s.a) + " + " +
                             std::to_string(s.b) + "?";
    return ask_(text, buttons) == int(s.right) + 1;
}

int askWithMessageBox(const std::string& text, const std::vector<std::string>& buttons) {
#if defined(__EMSCRIPTEN__)
    return 0;  // a page is closed by the person, never by itself: the first answer, keep playing
#else
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        if (buttons.size() == 2 && i == 1) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        data.push_back({flags, int(i), buttons[i].c_str()});
    }
    // The yes-or-no question keeps SDL's own order; the sum's answers read left to right.
    const Uint32 order = buttons.size() > 2 ? SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT : 0;
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | order, nullptr, "cakeparty", text.c_str(),
                                 int(data.size()), data.data(), nullptr};
    int pressed = -1;
    return SDL_ShowMessageBox(&box, &pressed) == 0 ? pressed : -1;
#endif
}

}  // namespace cakeparty
