// What the level tuner has played: for each trial (a level, its record, a
// player model and a first seed) the outcome of every seed so far, one
// character a game ('0' lost, '1' to '3' won with that many stars). The
// outcomes are appended to a file as they come, so a tuning run that is
// stopped goes on where it was when it is started again.
#pragma once

#include "tools/sim/LevelRuns.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace sim {

using Record = std::array<int, 28>;

struct Trial {
    int level = 0;
    Record record{};
    std::string model;
    uint64_t firstSeed = 1; // the seeds played are firstSeed, firstSeed + 1, ...
    bool operator==(const Trial&) const = default;
};

struct TrialResult {
    int games = 0, wins = 0, threeStars = 0;
    double winRate() const { return games ? static_cast<double>(wins) / games : 0; }
    double threeStarShare() const { return wins ? static_cast<double>(threeStars) / wins : 0; }
};

class TuneCache {
public:
    // Reads what `path` holds (a missing file is an empty cache) and
    // appends to it from then on; "" keeps everything in memory.
    bool open(const std::string& path, std::string& error);
    ~TuneCache();

    // Plays what is missing for each trial to have `seeds` games, on
    // `jobs` threads, with a progress line named `stage`.
    bool ensure(const std::vector<Trial>& trials, int seeds, int jobs, const std::string& stage,
                std::string& error);
    // The first `seeds` games of a trial (fewer when fewer were played).
    TrialResult result(const Trial& trial, int seeds) const;
    size_t gamesPlayed() const { return played_; }

private:
    static std::string keyOf(const Trial& t);
    bool append(const std::string& key, size_t from, const std::string& outcomes);

    std::map<std::string, std::string> outcomes_;
    std::FILE* file_ = nullptr;
    size_t played_ = 0;
};

} // namespace sim
