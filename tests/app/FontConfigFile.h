#pragma once
// Fontconfig configurations of the tests' own, for a program started with
// FONTCONFIG_FILE pointing at one.

#include <string>

#include "ScreenSession.h"

// A configuration in a file of its own in Dir, holding Body; gives its path.
std::string WriteFontConfig(const TTempDir& Dir, const std::string& Body);

// The family fontconfig gives the form's font under the configuration in File.
std::string FamilyUnder(const std::string& File);
