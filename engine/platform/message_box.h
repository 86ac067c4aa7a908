// The system message box, routed to whatever the program provides (a window, a trace line).
#pragma once

#include <functional>
#include <string>

namespace engine {

using MessageBoxHandler = std::function<void(const std::string& text, const std::string& title)>;

/// Shows a message box with `text` under `title` through the current handler.
void showMessageBox(const std::string& text, const std::string& title);
/// Replaces the handler; an empty one restores the default (a --verbose diagnostic).
void setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace engine
