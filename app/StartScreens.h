// The screens a program can open straight after launch by name (the desktop
// program's --screen NAME), so that a player, a screenshot and a test can
// reach any screen without playing their way to it.
#pragma once

#include <string>
#include <vector>

namespace StartScreens {

struct Entry {
    const char* name;  // as typed after --screen
    const char* about; // one line for --help
};

// Every screen that can be opened by name, in the order --help lists them.
const std::vector<Entry>& all();

bool exists(const std::string& name);

// Replaces the running scene with the named screen; false for an unknown name.
bool open(const std::string& name);

} // namespace StartScreens
