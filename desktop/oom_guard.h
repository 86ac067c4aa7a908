// Running out of memory ends the program with one line and exit status 1, never a signal.
#pragma once

#include <string>

namespace cakeparty {

/// The line written when memory runs out (without the trailing newline).
extern const char* const kOutOfMemoryLine;

/// Writes kOutOfMemoryLine and ends the program with status 1 at once, skipping what exit
/// would still run (a worker or an exit handler could run out again and say it twice). Only
/// the first thread to get here writes; safe in a signal handler.
[[noreturn]] void stopOutOfMemory();

/// Installs the last resorts for allocation failures that no caller can catch: an allocation
/// failure thrown where nothing catches it (a worker thread, a destructor), and a library that
/// aborts or faults when memory runs out (GLib, fontconfig) while the process is near its
/// memory limit. Either writes kOutOfMemoryLine and exits 1; any other fault stays the crash it
/// is. Does nothing in a sanitizer build, whose own handlers report faults.
void installOutOfMemoryGuard();

/// Lays out and draws a line of text as the labels do; false with the reason when the fonts
/// cannot be found or drawn (no font at all, no memory for the font catalogue), so the game
/// fails at start-up with a clear message rather than showing no words.
bool canDrawText(std::string* why);

}  // namespace cakeparty
