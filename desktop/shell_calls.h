// The shell's side of the game's calls, as both programs register it: every call traced under
// the game's own name, and what it does run only outside a headless run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop_bridge.h"

namespace cakeparty {

/// What a call does with its arguments; null for a call that is only traced.
using ShellAction = std::function<void(const std::vector<std::string>&)>;

/// Registers the shell's static method `cls`.`method` (JNI signature `sig`): each call writes a
/// "bridge" event naming `gameCall` to def.trace, then runs `act` unless def.headless.
/// A method registered again replaces the earlier one.
void onShellCall(const BridgeDef& def, const char* cls, const char* method, const char* sig, const char* gameCall,
                 ShellAction act);

/// The calls no platform acts on (the language code, the engine's resume, the taskbar's
/// removal): traced only.
void registerTracedOnlyCalls(const BridgeDef& def);

}  // namespace cakeparty
