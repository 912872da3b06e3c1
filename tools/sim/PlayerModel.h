// Player models: bots that play as people of three skills do, to tune the
// level table for people rather than for the best move.
//
// A model sees only some of the swaps on the board (sight), weighs each by
// what it clears, by how it moves the level's goals on (focus) and, on the
// moves where it pays attention, by the specials and cascades it makes;
// then it picks one at random with odds that fall with the value's
// distance from the best (temperature): a mistake is a lesser move, not a
// random one. It thinks a while before each action (a triangular draw
// between two bounds), which is the pace of timed levels and the session's
// clock, and while the hint pulses it may simply follow it. Near the end of
// the limit it uses the level's free boosters: the shovels on the deepest
// ice, the drops where they burst the most it still needs.
//
// Every draw comes from the bot's own random source, seeded by the game's
// seed: the same level, seed and model play the same game.
#pragma once

#include "tools/sim/Bot.h"

#include <memory>
#include <string>
#include <vector>

namespace sim {

struct PlayerParams {
    std::string name;
    double thinkMin = 2, thinkMax = 4; // seconds before an action
    double sight = 1;                  // chance to see each playable swap
    double temperature = 1;            // softness of the choice, in value units
    double attention = 1;              // chance per move to weigh specials and cascades
    double focus = 1;                  // weight of the level's goals
    double hintTrust = 0;              // chance to follow the hint once it pulses
    double boosterRecall = 1;          // chance, per game, to remember the boosters
    int boosterMoves = 3;              // boosters go in when this few moves are left
    double boosterSecondsPerMove = 4;  // timed levels: seconds that count as a move
};

// The models, weakest first: casual, regular, expert.
const std::vector<PlayerParams>& playerModels();
const std::vector<std::string>& playerNames();
// The model named `name`, or null.
const PlayerParams* findPlayer(const std::string& name);
std::unique_ptr<Bot> makePlayer(const std::string& name, uint64_t seed);

// How much a model values a swap on `board`, with or without attention to
// specials and cascades. Exposed for tests.
double perceivedValue(const PlayerParams& p, const BoardView& board, const SwapOption& option,
                      bool attentive);

} // namespace sim
