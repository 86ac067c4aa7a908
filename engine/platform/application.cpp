/*
 * Tracks the most recently constructed application through a plain, non-owning pointer; destroying
 * an older object leaves a newer one registered.
 */
#include "engine/platform/application.h"

#include "engine/io/diagnostics.h"

namespace engine {
namespace {
Application* current = nullptr;
}

Application::Application() {
    if (current) diag::report("application", "a second application object replaces the first");
    current = this;
}

Application::~Application() {
    if (current == this) current = nullptr;
}

Application* Application::getInstance() { return current; }

}  // namespace engine
