/*
 * Sends message boxes to one process-wide handler, or to diagnostics while none is set.
 */
#include "engine/platform/message_box.h"

#include "engine/io/diagnostics.h"

namespace engine {
namespace {
MessageBoxHandler& handlerSlot() {
    static MessageBoxHandler handler;
    return handler;
}
}  // namespace

void showMessageBox(const std::string& text, const std::string& title) {
    // Works on a copy, so the handler can call setMessageBoxHandler while it runs.
    if (auto handler = handlerSlot()) {
        handler(text, title);
        return;
    }
    diag::report("message box", title + ": " + text);
}

void setMessageBoxHandler(MessageBoxHandler handler) { handlerSlot() = std::move(handler); }

}  // namespace engine
