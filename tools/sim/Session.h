// A whole-game session: the application from launch (cross-ad screen,
// splash, menu, level select, level-start dialog, puzzle, result, back)
// driven headless
// through real taps on the buttons a player sees, with a bot playing each
// puzzle, the game's own store in a data folder, and a calendar clock that
// follows game time and jumps when the player is away.
//
// The player: picks the highest unlocked level, spends a life on it and
// plays; on a loss buys moves or seconds with coins while it can;
// without lives it buys one with coins when it can, otherwise waits on
// level select for the life bonus. With an idle time the player closes
// the game after each loss and starts it again that much later.
//
// Output, one JSON object a line: {"event":"screen","name":...} whenever
// what the player sees changes (screens and dialogs), and after each
// attempt {"event":"game","level","won","lives","coins","unlocked",
// "clock"} (level and unlocked are level indexes; clock is calendar
// seconds since the session began); a wait for the life bonus ends with
// {"event":"wait","for":"life","seconds"}. The session fails (status 1, the
// reason on stderr) when the game stops answering (no screen change and no
// move for 10 minutes of game time where one is due), when lives or coins
// go negative, when the unlocked level goes back, or when a puzzle breaks
// a rule of the board.
//
// Sessions on several threads play side by side, each in worlds of its
// own; SessionPlayers.h runs many players at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

struct SessionConfig {
    std::string dataDir; // the game's store, used and kept
    int games = 1;       // level attempts to play
    uint64_t seed = 1;
    std::string bot = "greedy";
    std::string playerModel; // a player model that plays instead of the bot when set
    int idleAfterLoss = 0;   // seconds away after each loss (0: stay)
    int player = 0;          // printed first in every line and problem (0: not printed)
};

// Plays the session; lines go to `out`, problems to `err`. 0 when every
// attempt was played and no rule was broken, 1 otherwise.
int runSession(const SessionConfig& config, std::FILE* out, std::FILE* err);

// The name the session prints for what the player sees: a screen
// ("cross-ad", "splash", "menu", "levels", "puzzle", ...) or a dialog over it
// ("level-start", "level-completed", "level-failed", "buy-life", ...).
// `dialogType` is -1 without a dialog; `settings` tells the settings
// dialog from the life dialog, which share a type.
std::string viewName(const std::string& screenType, const std::string& dialogName, int dialogType,
                     bool settings);

} // namespace sim
