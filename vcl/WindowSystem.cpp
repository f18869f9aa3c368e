/*
 * Default error reporting for a window system that overrides neither method.
 */
#include "WindowSystem.h"

bool TWindowSystem::ShowErrorBox(const std::string&, const std::string&) { return false; }

void TWindowSystem::ShowFatalError(const std::string&, const std::string&) {}
