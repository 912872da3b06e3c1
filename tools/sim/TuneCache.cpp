/*
 * Plays the games that a set of trials still lacks and keeps each outcome in memory and, when a
 * path is given, in a file that only grows. open loads the file and then holds it for appending;
 * ensure works out the missing seeds, plays them in chunks and stores the outcomes; result only
 * counts what is stored. They share outcomes_, where a character's position in a trial's string
 * tells its seed, so a string may only grow at its end and without gaps.
 */
#include "tools/sim/TuneCache.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace sim {
namespace {

// Games played between two appends to the file (and the most a stopped
// run loses).
constexpr size_t kChunk = 4000;

// Minutes are not folded into hours: 3725.9 gives "62:05".
std::string seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(s) / 60, static_cast<int>(s) % 60);
    return text;
}

} // namespace

std::string TuneCache::keyOf(const Trial& t)
{
    // The whole record is part of the key, so changing any word starts a trial from nothing. The
    // number of seeds is not, so asking for more extends the games already there.
    std::string key = t.model + "/" + std::to_string(t.firstSeed) + "/" + std::to_string(t.level);
    for (int w : t.record)
        key += "," + std::to_string(w);
    return key;
}

bool TuneCache::open(const std::string& path, std::string& error)
{
    // With no path file_ stays null, and append then reports success without writing.
    if (path.empty()) return true;
    std::ifstream in(path);
    size_t lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        rapidjson::Document d;
        d.Parse(line.c_str());
        // A line cut short by a stopped run is the last one: it is dropped.
        if (d.HasParseError() || !d.IsObject() || !d.HasMember("key") || !d.HasMember("from") ||
            !d.HasMember("outcomes") || !d["key"].IsString() || !d["from"].IsUint64() ||
            !d["outcomes"].IsString())
            continue;
        std::string& have = outcomes_[d["key"].GetString()];
        const std::string more = d["outcomes"].GetString();
        // A line must begin exactly where its trial's string ends: after "from" 0 with "3102", the
        // next line of that key has to say 4. Anything else would move outcomes onto other seeds.
        if (more.find_first_not_of("0123") != std::string::npos ||
            d["from"].GetUint64() != have.size()) {
            error = path + " line " + std::to_string(lineNumber) +
                    " does not follow from the lines before it; remove the file to start afresh";
            return false;
        }
        have += more;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

TuneCache::~TuneCache()
{
    if (file_) std::fclose(file_);
}

bool TuneCache::append(const std::string& key, size_t from, const std::string& outcomes)
{
    if (!file_) return true;
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("key");
    w.String(key.c_str());
    w.Key("from");
    w.Uint64(from);
    w.Key("outcomes");
    w.String(outcomes.c_str());
    w.EndObject();
    return std::fprintf(file_, "%s\n", out.GetString()) > 0;
}

bool TuneCache::ensure(const std::vector<Trial>& trials, int seeds, int jobs,
                       const std::string& stage, std::string& error)
{
    // What is missing, trial by trial, seed by seed.
    struct Missing {
        size_t trial;
        std::string key;
        size_t from;
    };
    std::vector<Missing> missing;
    std::vector<RunTask> tasks;
    std::vector<size_t> owner; // task -> entry of `missing`
    for (size_t i = 0; i < trials.size(); ++i) {
        const std::string key = keyOf(trials[i]);
        const size_t have = outcomes_[key].size();
        // Stored games are not played again: with 100 stored, 300 asked for and firstSeed 1, seeds
        // 101 to 300 become tasks.
        if (have >= static_cast<size_t>(seeds)) continue;
        missing.push_back({i, key, have});
        for (size_t s = have; s < static_cast<size_t>(seeds); ++s) {
            // The task is given the address of the trial's own record words, so `trials` must stay
            // unchanged until its games are played.
            tasks.push_back({trials[i].level, trials[i].firstSeed + s, trials[i].model,
                             trials[i].record.data()});
            owner.push_back(missing.size() - 1);
        }
    }
    if (tasks.empty()) return true;

    ProgressLine progress(stage, tasks.size());
    const auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    for (size_t at = 0; at < tasks.size(); at += kChunk) {
        const size_t end = std::min(tasks.size(), at + kChunk);
        const std::vector<RunTask> chunk(tasks.begin() + static_cast<long>(at),
                                         tasks.begin() + static_cast<long>(end));
        const std::vector<RunOutcome> games =
            playTasks(chunk, jobs, [&](size_t n, size_t, const RunOutcome&) {
                const double elapsed =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const size_t all = done + n;
                // Mean time per game so far, over all chunks, times the games left: 1000 of 4000
                // games in 60 s gives 3:00 to go.
                const double left =
                    elapsed / static_cast<double>(all) * static_cast<double>(tasks.size() - all);
                progress.done(all, "games, " + seconds(elapsed) + " so far, about " +
                                       seconds(left) + " to go");
            });
        done = end;
        // Outcomes join their trials in seed order: a chunk holds each
        // trial's seeds in order, and chunks come in order.
        std::map<size_t, std::string> gained;
        for (size_t k = 0; k < games.size(); ++k) {
            // One broken rule ends the run before any outcome of this chunk is stored; the chunks
            // before it are kept.
            if (games[k].violations > 0) {
                error = "level " + std::to_string(games[k].level) + " seed " +
                        std::to_string(games[k].seed) +
                        " broke a rule of the board (orblix-sim play shows it)";
                return false;
            }
            // owner runs over all tasks but games only over this chunk, hence at + k. This needs
            // playTasks to return its outcomes in task order. Stars of a win are held to 1 to 3,
            // so '0' can only mean a loss.
            gained[owner[at + k]] +=
                static_cast<char>('0' + (games[k].won ? std::clamp(games[k].stars, 1, 3) : 0));
        }
        for (const auto& [m, text] : gained) {
            std::string& have = outcomes_[missing[m].key];
            // have.size() is taken before the new text joins, which makes it the line's "from".
            // Writing comes first, so that after a failed write memory does not count games the
            // file did not take.
            if (!append(missing[m].key, have.size(), text)) {
                error = "cannot write the tuning state";
                return false;
            }
            have += text;
        }
        played_ += games.size();
        if (file_) std::fflush(file_);
    }
    return true;
}

TrialResult TuneCache::result(const Trial& trial, int seeds) const
{
    TrialResult r;
    auto it = outcomes_.find(keyOf(trial));
    if (it == outcomes_.end()) return r;
    // Games beyond `seeds` are ignored even when stored, so trials can be compared over the same
    // number of games. "3012" read with 3 seeds gives 3 games, 2 wins and 1 with three stars; a
    // trial never played gives zeros.
    const size_t n = std::min(it->second.size(), static_cast<size_t>(seeds));
    for (size_t i = 0; i < n; ++i) {
        const char c = it->second[i];
        ++r.games;
        r.wins += c != '0';
        r.threeStars += c == '3';
    }
    return r;
}

} // namespace sim
