// Turns wall-clock time into whole game frames of one fixed interval. The game's timed
// windows (a test made once a frame) rely on every frame being exactly one interval, also
// while catching up after a stall; a stall longer than `maxLag` is dropped, not replayed.
#pragma once

namespace engine {

class FrameClock {
public:
    /// Frames of `interval` seconds; at most `maxLag` seconds are owed at any time.
    explicit FrameClock(double interval, double maxLag = 0.25) : interval_(interval), maxLag_(maxLag) {}

    /// Adds `elapsed` wall seconds (negative counts as 0); returns how many frames are due now.
    /// Each due frame is stepped with interval(), never with a longer dt.
    int advance(double elapsed) {
        if (elapsed > 0) lag_ += elapsed;
        if (lag_ > maxLag_) lag_ = maxLag_;
        int due = 0;
        // A hair of tolerance so a quarter second owes exactly 15 frames of 1/60 s.
        while (lag_ + 1e-9 >= interval_ && interval_ > 0) {
            lag_ -= interval_;
            ++due;
        }
        return due;
    }

    double interval() const { return interval_; }
    /// Seconds owed toward the next frame.
    double lag() const { return lag_; }

private:
    double interval_;
    double maxLag_;
    double lag_ = 0;
};

}  // namespace engine
