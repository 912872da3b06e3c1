// Command-line flags of the desktop program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The longest --after: an hour of game time is 216,000 frames.
constexpr double kMaxAfterSeconds = 3600;

struct DesktopOptions {
    bool help = false;
    std::string dataDir;          // "" : the game's own data folder
    std::optional<int> level;     // level index to start on (0 .. 290)
    std::string screen;           // screen to open by name, "" for the normal start
    std::optional<uint64_t> seed; // seeded random source
    std::string screenshot;       // PNG to save, "" for none
    double after = 0;             // seconds of game time before the screenshot
    bool frameStats = false;
    bool noHost = false; // run without the desktop host (no Java machine)
    std::string replay;  // a simulator's trace to play back, "" for none
};

// Reads argv; on a mistake (an unknown, stray or repeated flag, a number
// that is not whole text or out of range) returns nothing and says why in
// `error`.
std::optional<DesktopOptions> parseDesktopOptions(int argc, const char* const* argv,
                                                  std::string& error);

// The text --help prints.
const char* desktopUsage();
