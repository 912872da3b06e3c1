/*
 * Turns the command line into a DesktopOptions value, or into one error message, and builds the
 * text for --help. A single left-to-right pass checks each flag and its value, and the first
 * mistake ends it. Rules about which flags go together wait until the pass is over, so flags may
 * come in any order. The help text and the check of --screen both draw on StartScreens, which
 * keeps the names offered and the names accepted in one place.
 */
#include "desktop/DesktopOptions.h"

#include "app/StartScreens.h"
#include "engine/NumberText.h"
#include "puzzle/Gamelogic.h"

#include <set>

namespace {

// Both ends of the range count as valid, so 0 and 3600 pass. `out` is written only on success, and
// a rejected text leaves the caller's value as it was.
bool parseSeconds(const std::string& text, double& out)
{
    double v = 0;
    if (!eng::parseDecimal(text, v) || v < 0 || v > kMaxAfterSeconds) return false;
    out = v;
    return true;
}

} // namespace

const char* desktopUsage()
{
    // Built on the first call and kept for the life of the process, which is what keeps the
    // returned pointer valid after the function ends.
    static const std::string text = [] {
        std::string screens;
        for (const StartScreens::Entry& e : StartScreens::all())
            screens += "                           " + std::string(e.name) + ": " + e.about + "\n";
        return std::string(
                   "orblix: the Orblix puzzle game in a desktop window.\n"
                   "\n"
                   "Usage: orblix [flags]\n"
                   "  --help                 this text\n"
                   "  --data-dir DIR         folder of the saved game (default: $ORBLIX_DATA_DIR,\n"
                   "                         else $XDG_DATA_HOME/orblix or ~/.local/share/orblix)\n"
                   "  --level N              start on the puzzle screen of level index N (0 to "
                   "290;\n"
                   "                         the player sees N + 1)\n"
                   "  --screen NAME          open the named screen after launch, one of:\n") +
               screens +
               std::string(
                   "  --seed S               seeded random source (the same boards every run)\n"
                   "  --screenshot FILE      save the frame as an 800 x 1280 PNG and exit; needs "
                   "--after\n"
                   "  --after SECONDS        game time to run before the screenshot, at most an\n"
                   "                         hour (fixed 1/60 s frames, as fast as the machine "
                   "goes)\n"
                   "  --frame-stats          print the CPU time per frame on exit: median,\n"
                   "                         99th percentile, maximum\n"
                   "  --no-host              run without the desktop host: no server requests,\n"
                   "                         speech, store, videos or sharing\n"
                   "  --replay TRACE         play back a game traced by orblix-sim play --trace,\n"
                   "                         at the game's pace (a store in memory, no host)\n"
                   "\n"
                   "Keys: Escape is the phone's back key; F11 or Alt+Enter switch full screen;\n"
                   "the arrows move the board cursor, Space or Enter picks a bubble up and an\n"
                   "arrow swaps it; Tab and Shift+Tab move between buttons, Enter presses one.\n"
                   "A game controller works as the keys do. Without a display, run it with\n"
                   "SDL_VIDEODRIVER=offscreen (or dummy) or under xvfb-run.\n");
    }();
    return text.c_str();
}

// `error` is written only on failure, and a half-filled result is dropped rather than returned.
std::optional<DesktopOptions> parseDesktopOptions(int argc, const char* const* argv,
                                                  std::string& error)
{
    DesktopOptions o;
    // Needed because `after` is 0 by default and 0 is also a legal value: `--after 0` could not be
    // told from no --after by looking at the number.
    bool sawAfter = false;
    std::set<std::string> seen;
    // Starts at 1 because argv[0] is by convention the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag.rfind("-", 0) != 0) {
            error = "unexpected '" + flag + "': flags come as --flag value (try --help)";
            return std::nullopt;
        }
        // Both spellings of help are stored as one, so `-h --help` counts as a repeat. Values
        // never reach this set, as value() steps over them.
        if (!seen.insert(flag == "-h" ? "--help" : flag).second) {
            error = flag + " is given twice";
            return std::nullopt;
        }
        // Moves the loop's own `i` on to the value, so the next round starts at the flag after it.
        // Only a leading "--" marks a missing value: in `--level -5` the "-5" is taken and left to
        // the level check.
        auto value = [&](std::string& out) {
            // A flag right after a flag is a missing value, not the value.
            if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
                error = flag + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--frame-stats") {
            o.frameStats = true;
        } else if (flag == "--no-host") {
            o.noHost = true;
        } else if (flag == "--data-dir") {
            if (!value(v)) return std::nullopt;
            // An empty argument, as in `--data-dir ""`, gets through value(). It must stop here,
            // since an empty dataDir stands for the default folder and the flag would be silently
            // ignored.
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (flag == "--level") {
            int n = 0;
            if (!value(v)) return std::nullopt;
            if (!eng::parseWholeNumber(v, n) || !Gamelogic::isValidLevel(n)) {
                error = "--level takes a level index from 0 to " +
                        std::to_string(Gamelogic::kLevelCount - 1) + ", not '" + v + "'";
                return std::nullopt;
            }
            o.level = n;
        } else if (flag == "--screen") {
            if (!value(v)) return std::nullopt;
            if (!StartScreens::exists(v)) {
                error = "--screen takes a screen name (see --help), not '" + v + "'";
                return std::nullopt;
            }
            o.screen = v;
        } else if (flag == "--seed") {
            // Kept as an optional in the result, so `--seed 0` is a real seed and differs from
            // giving none.
            uint64_t s = 0;
            if (!value(v)) return std::nullopt;
            if (!eng::parseWholeNumber(v, s)) {
                error =
                    "--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (flag == "--replay") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--replay needs a trace file";
                return std::nullopt;
            }
            o.replay = v;
        } else if (flag == "--screenshot") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            o.screenshot = v;
        } else if (flag == "--after") {
            if (!value(v)) return std::nullopt;
            if (!parseSeconds(v, o.after)) {
                error = "--after takes seconds from 0 to " +
                        std::to_string(static_cast<int>(kMaxAfterSeconds)) + ", not '" + v + "'";
                return std::nullopt;
            }
            sawAfter = true;
        } else {
            error = "unknown flag '" + flag + "' (try --help)";
            return std::nullopt;
        }
    }
    // Comes before the combination checks, so `--help --screenshot a.png` still shows the help. A
    // mistake found during the pass, such as an unknown flag, wins over --help.
    if (o.help) return o;
    if (!o.screenshot.empty() && !sawAfter) {
        error = "--screenshot needs --after SECONDS";
        return std::nullopt;
    }
    if (o.screenshot.empty() && sawAfter) {
        error = "--after goes with --screenshot FILE";
        return std::nullopt;
    }
    // Tests whether a level was given, not its number: index 0 conflicts with --screen like any
    // other.
    if (o.level && !o.screen.empty()) {
        error = "--level and --screen each choose the first screen: give one of them";
        return std::nullopt;
    }
    if (!o.replay.empty() && (o.level || !o.screen.empty() || o.seed)) {
        error = "--replay plays the trace's own level from its own seed: give it without "
                "--level, --screen or --seed";
        return std::nullopt;
    }
    return o;
}
