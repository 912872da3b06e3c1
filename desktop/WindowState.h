// The window as the player left it, kept between runs of the desktop
// program: its place, its size and whether it was full screen, in
// $XDG_CONFIG_HOME/orblix/window.conf (~/.config/orblix/window.conf when
// XDG_CONFIG_HOME is unset or not an absolute path), one "key = value" a
// line:
//   x = 120
//   y = 80
//   width = 600
//   height = 960
//   fullscreen = 0
// Lines starting with '#' and keys of later versions are passed over. A file
// that cannot be read as such is left unused (and said why); the window then
// opens as on a first run, and the next exit writes the file anew.
#pragma once

#include "engine/WindowPlacement.h"

#include <optional>
#include <string>

namespace desktop {

// The file's path; "" when neither XDG_CONFIG_HOME nor HOME gives a folder.
std::string windowStateFile();

// The text of the file for `p`.
std::string windowStateText(const eng::WindowPlacement& p);
// Reads the text; nothing (and why in `problem`) when it holds no usable
// placement.
std::optional<eng::WindowPlacement> parseWindowState(const std::string& text, std::string& problem);

// Reads `file`; nothing when it is not there (problem left empty) or not
// usable (problem says why).
std::optional<eng::WindowPlacement> readWindowState(const std::string& file, std::string& problem);
// Writes `file` whole or not at all (a new file moved over the old one),
// making its folder; false with the reason in `error`.
bool writeWindowState(const std::string& file, const eng::WindowPlacement& p, std::string& error);

// For the program: the placement in `file` ("": none), saying on standard
// error why a file that is there cannot be used.
std::optional<eng::WindowPlacement> rememberedWindow(const std::string& file);
// Writes `p` to `file` ("": nothing), saying on standard error why it could not.
void rememberWindow(const std::string& file, const eng::WindowPlacement& p);

} // namespace desktop
