#pragma once
// The application's error box.

#include <string>

// A modal box over the main form: a stop sign, the message and an OK button
// that Enter, Space and Escape also press. Returns when it is closed.
void ShowErrorBox(const std::string& Title, const std::string& Message);
