// Many whole-game sessions at once: independent players, each with a store
// of its own, played on worker threads (each session in worlds of its own,
// so the players never meet).
//
// Player k (1 to P) keeps its store in DIR/player-k and plays with seed
// S+k-1, all with the same number of attempts, bot and time away. Each
// player's lines carry "player":k first; they are gathered and written in
// player order, each player's as soon as it and every player before it
// have finished, so the output is the same whatever the number of threads
// (players finished early wait for their turn; only a few dozen more than
// the threads are begun ahead of it).
// A player's problems go to `err` the same way, each line naming the
// player; the other players still play to the end.
#pragma once

#include "tools/sim/Session.h"

#include <cstdio>

namespace sim {

struct PlayersConfig {
    SessionConfig session; // dataDir and seed are those of the whole group
    int players = 1;
    int jobs = 1; // worker threads (at most one per player is used)
};

// The session of player `k` (1 to config.players).
SessionConfig playerSession(const PlayersConfig& config, int k);

// Plays every player; 0 when every session succeeded, 1 otherwise.
int runPlayers(const PlayersConfig& config, std::FILE* out, std::FILE* err);

} // namespace sim
