// The desktop program from the outside: its flags, and screenshots of the
// start screens and of a level taken without a display.
#include "tests/sdl/SdlTest.h"

#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef ORBLIX_DESKTOP_PROGRAM

using namespace eng;
using namespace sdl_test;

namespace {

// Each test starts the built program through a shell and judges it from outside, by its exit
// status, what it printed and the files it left. Runs that end by themselves go through run(), and
// screenshot() builds on it to load the picture for comparison. The window tests use
// playUntilTerminated() instead, because that program has to be stopped by a signal and its output
// is read back from a log file. The make test opens its own pipes, as it starts make and a script
// rather than the program directly.
struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

class ProgramTest : public SdlTest {
protected:
    // Blocks until the program ends. If the pipe cannot be opened, the Outcome keeps its defaults,
    // and status -1 matches none of the codes the tests expect.
    Outcome run(const std::vector<std::string>& args)
    {
        std::string command = "'" ORBLIX_DESKTOP_PROGRAM "'";
        // The single quotes keep an argument with spaces, or an empty one, as one word:
        // {"--data-dir", ""} becomes '--data-dir' ''. An argument must not itself hold a single
        // quote, which would end the quoting.
        for (const auto& a : args)
            command += " '" + a + "'";
        // popen reads only standard output, so errors are joined to it here; the refusal tests
        // look for their message in the same string.
        command += " 2>&1";
        Outcome r;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        size_t n;
        // Reading goes on to end of file before pclose, so the program is not cut off while it
        // still has output to write. The last, shorter block is appended too, and a count of 0
        // ends the loop.
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            r.output.append(buf, n);
        const int raw = pclose(p);
        // pclose returns a wait status, not the exit code, so it must be decoded before it can be
        // compared with 0, 1 or 2. An end by signal becomes -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return r;
    }

    // Takes a screenshot with the game's store in the test's folder.
    SurfacePtr screenshot(const std::string& name, std::vector<std::string> extra)
    {
        const std::string file = tempDir() + "/" + name + ".png";
        // Shots within one test share this data folder, so a later run finds whatever an earlier
        // one stored there.
        std::vector<std::string> args{"--data-dir", tempDir() + "/data", "--screenshot", file};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome r = run(args);
        // A function that returns a value cannot use the ASSERT macros, so failures are recorded
        // here and the caller stops on the null picture.
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("saved " + file), std::string::npos) << r.output;
        SurfacePtr loaded(IMG_Load(file.c_str()));
        if (!loaded) return nullptr;
        // Gives every shot the same pixel layout, whatever format the PNG was decoded to, so that
        // shots can be compared with each other.
        return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }

    // Looks at every fourth pixel in both directions, so an 800x1280 picture gives 200 * 320 =
    // 64000 samples. The result is a lower bound on the colours present.
    static size_t distinctColours(const SDL_Surface* s)
    {
        std::set<uint32_t> seen;
        for (int y = 0; y < s->h; y += 4)
            for (int x = 0; x < s->w; x += 4) {
                const Color4B c = pixelAt(s, x, y);
                // Packs the three channels into one key, so (1, 2, 3) becomes 0x010203. Alpha is
                // left out and cannot make two equal colours count twice.
                seen.insert((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b);
            }
        return seen.size();
    }
};

TEST_F(ProgramTest, HelpNamesEveryFlag)
{
    const Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* flag : {"--data-dir", "--level", "--seed", "--screenshot", "--after",
                             "--frame-stats", "--replay"})
        EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
}

TEST_F(ProgramTest, MistakenFlagsAreRefusedWithAReason)
{
    // Besides plain nonsense, the cases cover values just past a type's range
    // (18446744073709551616 is 2^64, 4294967296 is 2^32), forms that lenient number parsers accept
    // (a leading space, a plus sign, hex, nan), a flag standing where a value belongs, repeated
    // flags, and flags that need or exclude one another.
    const std::vector<std::vector<std::string>> cases = {
        {"--level", "291"},
        {"--level", "-1"},
        {"--level", "3x"},
        {"--level"},
        {"--seed", "-4"},
        {"--seed", "many"},
        {"--screenshot", "a.png"},
        {"--after", "2"},
        {"--screenshot", "a.png", "--after", "-1"},
        {"--screenshot", "a.png", "--after", "inf"},
        {"--data-dir", ""},
        {"--fullscreen"},
        {"--screen", "nowhere"},
        {"--screen"},
        {"--screen", "menu", "--level", "2"},
        {"--seed", " -1"},
        {"--seed", "18446744073709551616"},
        {"--level", " 2"},
        {"--level", "+2"},
        {"--screenshot", "a.png", "--after", "1e300"},
        {"--screenshot", "a.png", "--after", "4294967296"},
        {"--screenshot", "a.png", "--after", "nan"},
        {"--screenshot", "a.png", "--after", "0x10"},
        {"--screenshot", "--after", "2"},
        {"--level", "2", "--level", "3"},
        {"--frame-stats", "--frame-stats"},
        {"stray"},
        {"--level", "2", "stray"},
        {"--replay"},
        {"--replay", ""},
        {"--replay", "t.jsonl", "--level", "2"},
        {"--replay", "t.jsonl", "--seed", "2"},
        {"--replay", "/nonexistent/t.jsonl"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << joined << "\n" << r.output;
        // rfind from position 0 can match only at the very start, so the reason must be the first
        // thing printed, not merely appear somewhere.
        EXPECT_EQ(r.output.rfind("orblix: ", 0), 0u) << joined << "\n" << r.output;
    }
}

TEST_F(ProgramTest, ScreenshotsOfTheStartScreensAndOfALevel)
{
    // The splash and menu shots differ only in game time, 0.1 s against 3 s, apart from the
    // statistics flag: the program moves on without input.
    SurfacePtr splash = screenshot("splash", {"--seed", "5", "--after", "0.1", "--frame-stats"});
    SurfacePtr menu = screenshot("menu", {"--seed", "5", "--after", "3"});
    SurfacePtr level = screenshot("level", {"--seed", "5", "--level", "3", "--after", "2"});
    ASSERT_TRUE(splash && menu && level);
    for (const SDL_Surface* s : {splash.get(), menu.get(), level.get()}) {
        EXPECT_EQ(s->w, 800);
        EXPECT_EQ(s->h, 1280);
        EXPECT_GT(distinctColours(s), 500u); // pictures, not a cleared frame
    }
    // Three different screens.
    const auto differing = [](const SDL_Surface* a, const SDL_Surface* b) {
        return compareImages(a, b, 24).differing;
    };
    // A twentieth of the frame, 51200 of 1024000 pixels, so a small moving detail is not enough to
    // count as another screen.
    EXPECT_GT(differing(splash.get(), menu.get()), 800u * 1280 / 20);
    EXPECT_GT(differing(menu.get(), level.get()), 800u * 1280 / 20);
    EXPECT_GT(differing(splash.get(), level.get()), 800u * 1280 / 20);

    // The same seed deals the same board.
    SurfacePtr again = screenshot("again", {"--seed", "5", "--level", "3", "--after", "2"});
    ASSERT_TRUE(again);
    // No tolerance in the count here: two separate runs with equal seed, level and game time must
    // match across the whole frame.
    EXPECT_EQ(differing(level.get(), again.get()), 0u);
}

// The screens --help lists under --screen ("    name: what it is").
std::vector<std::string> namedScreens(const std::string& help)
{
    std::vector<std::string> names;
    // If the help has no such entry, start is npos, the loop is never entered and the list comes
    // back empty.
    const size_t start = help.find("--screen NAME");
    size_t line = help.find('\n', start);
    while (start != std::string::npos && line != std::string::npos) {
        // `line` is the newline before the text being read. On a last line without a newline, end
        // is npos: substr then stops at the end of the string, and the loop ends on its next
        // check.
        const size_t end = help.find('\n', line + 1);
        const std::string text = help.substr(line + 1, end - line - 1);
        const size_t colon = text.find(": ");
        // The list ends at the first line that is not indented by four spaces, mentions a flag or
        // has no ": ", which keeps the next flag's entry out.
        if (text.rfind("    ", 0) != 0 || text.find("--") != std::string::npos ||
            colon == std::string::npos)
            break;
        // For "    menu: text" the name starts at 4 and the colon is at 8, so 4 characters,
        // "menu", are taken.
        names.push_back(
            text.substr(text.find_first_not_of(' '), colon - text.find_first_not_of(' ')));
        line = end;
    }
    return names;
}

TEST_F(ProgramTest, EveryNamedScreenOpens)
{
    const std::vector<std::string> names = namedScreens(run({"--help"}).output);
    // Must stop the test here, since the next lines index the first two names.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "menu");
    EXPECT_EQ(names[1], "levels");
    std::vector<SurfacePtr> shots;
    for (const std::string& name : names) {
        shots.push_back(
            screenshot("screen-" + name, {"--seed", "5", "--screen", name, "--after", "0.6"}));
        ASSERT_TRUE(shots.back()) << name;
        EXPECT_GT(distinctColours(shots.back().get()), 500u) << name;
    }
    // Each name opens a screen of its own (two dialogs over the same menu
    // still differ in more than a hundredth of the frame).
    for (size_t a = 0; a < shots.size(); ++a)
        for (size_t b = a + 1; b < shots.size(); ++b)
            EXPECT_GT(compareImages(shots[a].get(), shots[b].get(), 24).differing,
                      800u * 1280 / 100)
                << names[a] << " and " << names[b];
}

TEST_F(ProgramTest, FrameStatsArePrintedOnExit)
{
    const std::string file = tempDir() + "/s.png";
    const Outcome r = run({"--data-dir", tempDir() + "/data", "--screenshot", file, "--after",
                           "0.5", "--frame-stats"});
    EXPECT_EQ(r.status, 0) << r.output;
    // Half a second of game time has to come out as exactly 30 frames, that is 60 a second.
    EXPECT_NE(r.output.find("frame CPU time over 30 frames: median "), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("99th percentile"), std::string::npos);
    EXPECT_NE(r.output.find("max"), std::string::npos);
}

TEST_F(ProgramTest, ScreenshotThatCannotBeWrittenFails)
{
    // A file that cannot be made, and one that cannot take all the bytes.
    for (const std::string& file :
         {tempDir() + "/missing/folder/s.png", std::string("/dev/full")}) {
        // /dev/full opens normally but refuses every write for lack of space, so it reaches the
        // failure after opening; the missing folder fails at opening.
        const Outcome r =
            run({"--data-dir", tempDir() + "/data", "--screenshot", file, "--after", "0"});
        // Status 1 is a run that failed, as against 2 for mistaken flags.
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("cannot write " + file), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("saved"), std::string::npos) << r.output;
    }
}

// Plays the program in a window until SIGTERM ends it (SDL makes the
// signal a quit, as closing the window does), sent once its window is open,
// with `config` as the desktop's configuration folder.
Outcome playUntilTerminated(const std::string& config, const std::string& data)
{
    const std::string log = data + ".log";
    // The program runs in the background while the loop polls its log, up to 300 times 0.05 s,
    // about 15 s. The signal is sent even if the text never appears, so the test cannot hang
    // there. The final wait lets the program finish its log and window.conf before either is read.
    const std::string command =
        "XDG_CONFIG_HOME='" + config +
        "' ORBLIX_LOG=info '" ORBLIX_DESKTOP_PROGRAM "' --no-host --data-dir '" + data + "' > '" +
        log + "' 2>&1 & pid=$!; " + "for i in $(seq 300); do grep -q ', renderer' '" + log +
        "' && break; sleep 0.05; done; kill -TERM $pid; wait $pid";
    Outcome r;
    // This holds the raw status from std::system, not a decoded exit code as in run(); the tests
    // judge these runs by the log and the saved file.
    r.status = std::system(command.c_str());
    std::ifstream in(log);
    r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

std::string readAll(const std::string& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ProgramTest, TheWindowOpensWhereItWasLeftAndIsRememberedAtExit)
{
    const std::string config = tempDir() + "/config", data = tempDir() + "/data";
    const std::string file = config + "/orblix/window.conf";
    std::filesystem::create_directories(config + "/orblix");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program starts. Its folder must exist already, as a stream does not create one.
    std::ofstream(file) << "x = 30\ny = 20\nwidth = 400\nheight = 640\nfullscreen = 0\n";
    Outcome r = playUntilTerminated(config, data);
    EXPECT_NE(r.output.find("window 400x640 at 30,20, renderer"), std::string::npos) << r.output;
    std::string text = readAll(file);
    EXPECT_NE(text.find("width = 400\nheight = 640\n"), std::string::npos) << text;

    // Full screen is remembered too, with the window to come back to.
    std::ofstream(file) << "x = 30\ny = 20\nwidth = 400\nheight = 640\nfullscreen = 1\n";
    r = playUntilTerminated(config, data);
    EXPECT_NE(r.output.find("window 400x640 at 30,20, full screen"), std::string::npos) << r.output;
    text = readAll(file);
    // The size saved while in full screen must still be the window's 400x640, not the size of the
    // display.
    EXPECT_NE(text.find("width = 400\nheight = 640\nfullscreen = 1"), std::string::npos) << text;

    // A file that cannot be used is said, passed over and written anew.
    std::ofstream(file) << "width = wide\n";
    r = playUntilTerminated(config, data);
    EXPECT_NE(r.output.find("the window opens as new: " + file + " is not used (width is"),
              std::string::npos)
        << r.output;
    // The unusable file had no fullscreen line, so finding one shows that the program replaced it
    // at exit.
    EXPECT_NE(readAll(file).find("fullscreen = 0"), std::string::npos);
}

TEST_F(ProgramTest, MakePlayHandsItsArgumentsToTheGame)
{
    const std::string build = std::filesystem::path(binDir()).parent_path().string();
    // What make would run (nothing is run).
    Outcome r;
    // With -n make prints its commands without running them. ARGS is quoted as one word for the
    // shell, and the check below expects it split into separate arguments in the printed command.
    FILE* p = popen(("make -n -s -C '" + sourceDir() + "' play BUILD='" + build +
                     "' ARGS='--level 5 --seed 3' 2>&1")
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.output.append(buf, n);
    pclose(p);
    EXPECT_NE(r.output.find("bash tools/play.sh " + build + " --level 5 --seed 3"),
              std::string::npos)
        << r.output;
    // And the script hands them on (a display named, a server given: it
    // runs the game itself, which here only prints its help).
    p = popen(("cd '" + sourceDir() + "' && DISPLAY=:none ORBLIX_SERVER_HOST=127.0.0.1:9 " +
               "bash tools/play.sh '" + build + "' --help 2>&1")
                  .c_str(),
              "r");
    ASSERT_NE(p, nullptr);
    // Emptied so that text from the make run cannot satisfy the check on the script's output.
    r.output.clear();
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.output.append(buf, n);
    // The script must also end with status 0, so a help text followed by a failure does not pass.
    EXPECT_EQ(pclose(p), 0) << r.output;
    EXPECT_NE(r.output.find("Usage: orblix"), std::string::npos) << r.output;
}

} // namespace

#endif
