// Many players at once. Sections:
//   playerSession   what player k plays
//   PlayerOutput    a player's lines and problems, kept until their turn
//   runPlayers      the workers, and the output in player order
#include "tools/sim/SessionPlayers.h"
#include "tools/sim/SimGame.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// ---- playerSession ----

SessionConfig playerSession(const PlayersConfig& config, int k)
{
    SessionConfig session = config.session;
    session.dataDir =
        (std::filesystem::path(config.session.dataDir) / ("player-" + std::to_string(k))).string();
    session.seed = config.session.seed + static_cast<uint64_t>(k - 1);
    session.player = k;
    return session;
}

namespace {

// ---- PlayerOutput ----

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The lines are kept in a temporary file rather than in memory: a long
// session writes far more than is worth holding. Problems are few.
struct PlayerOutput {
    File lines;
    std::string problems;
    int status = 1;
    std::string trouble; // why the lines could not be kept, if so
    bool done = false;
};

PlayerOutput play(const SessionConfig& session)
{
    PlayerOutput o;
    o.lines.reset(std::tmpfile());
    if (!o.lines) {
        o.trouble = std::string("no room for its lines: ") + std::strerror(errno);
        return o;
    }
    char* problems = nullptr;
    size_t size = 0;
    std::FILE* err = open_memstream(&problems, &size);
    o.status = runSession(session, o.lines.get(), err ? err : stderr);
    if (err && std::fclose(err) == 0) o.problems.assign(problems, size);
    std::free(problems);
    if (std::fflush(o.lines.get()) != 0 || std::ferror(o.lines.get()))
        o.trouble = "its lines could not be kept whole";
    return o;
}

// Copies what `from` holds to the end of `to`; false when a read fails.
bool copyAll(std::FILE* from, std::FILE* to)
{
    std::rewind(from);
    char buffer[1 << 14];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
        if (std::fwrite(buffer, 1, n, to) != n) break; // the caller sees the writer's error
    return !std::ferror(from);
}

} // namespace

// ---- runPlayers ----

int runPlayers(const PlayersConfig& config, std::FILE* out, std::FILE* err)
{
    const int players = std::max(1, config.players);
    const int jobs = std::clamp(config.jobs, 1, players);
    // How far the players begun may run ahead of the first not yet written:
    // the finished ones wait with their files open.
    const int ahead = jobs + 32;
    std::vector<PlayerOutput> outputs(static_cast<size_t>(players));
    std::mutex lock;
    std::condition_variable changed;
    int next = 0, written = 0;
    auto work = [&] {
        while (true) {
            int i;
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return next >= players || next < written + ahead; });
                if (next >= players) return;
                i = next++;
            }
            PlayerOutput o = play(playerSession(config, i + 1));
            std::lock_guard<std::mutex> guard(lock);
            outputs[static_cast<size_t>(i)] = std::move(o);
            outputs[static_cast<size_t>(i)].done = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w)
        workers.emplace_back(work);

    // This thread writes each player's output once it and all before it are done.
    int status = 0;
    for (int i = 0; i < players; ++i) {
        PlayerOutput o;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return outputs[static_cast<size_t>(i)].done; });
            o = std::move(outputs[static_cast<size_t>(i)]);
            written = i + 1;
            changed.notify_all();
        }
        if (o.lines && !copyAll(o.lines.get(), out) && o.trouble.empty())
            o.trouble = "its lines could not be read back";
        o.lines.reset();
        std::fputs(o.problems.c_str(), err);
        if (!o.trouble.empty())
            std::fprintf(err, "orblix-sim session: player %d: %s\n", i + 1, o.trouble.c_str());
        if (o.status == kStoreSalvagedStatus && o.trouble.empty())
            status = status == 0 ? kStoreSalvagedStatus : status;
        else if (o.status != 0 || !o.trouble.empty())
            status = 1;
        std::fflush(out);
    }
    for (std::thread& t : workers)
        t.join();
    return status;
}

} // namespace sim
