// The remembered window: where its file lives, its text both ways, files
// that cannot be used, and writing it whole into a folder it makes.
#include "desktop/WindowState.h"

#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
public:
    // Remembers the old value before changing anything. A null value removes the variable, while
    // an empty string leaves it set but empty, and the tests below tell the two apart.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // Copied into a string at once, because the pointer getenv returns need not stay good
        // after setenv or unsetenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // An empty old_ means the variable was not set before, so it is removed again rather than
        // set to an empty text.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

class WindowStateTest : public WorldTest {};

TEST_F(WindowStateTest, TheFileIsInTheConfigFolderOfTheDesktop)
{
    {
        // The inner block puts XDG_CONFIG_HOME back before the fallback cases start.
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(desktop::windowStateFile(), "/tmp/cfg/orblix/window.conf");
    }
    ScopedEnv home("HOME", "/home/player");
    // Unset, empty and relative values all fall back to .config under HOME.
    for (const char* config : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        ScopedEnv unset("XDG_CONFIG_HOME", config);
        EXPECT_EQ(desktop::windowStateFile(), "/home/player/.config/orblix/window.conf")
            << (config ? config : "(unset)");
    }
    // Locals are destroyed in reverse order, so HOME goes back first to /home/player and then to
    // its value before the test.
    ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(desktop::windowStateFile(), "");
}

TEST_F(WindowStateTest, TheTextReadsBackAndUnusableTextsSayWhy)
{
    std::string problem;
    // The second placement has negative coordinates and fullscreen set, so signs and the flag must
    // survive the round trip too.
    for (const eng::WindowPlacement p : {eng::WindowPlacement{120, 80, 600, 960, false},
                                         eng::WindowPlacement{-1900, -5, 1280, 2048, true}}) {
        const auto back = desktop::parseWindowState(desktop::windowStateText(p), problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(*back, p);
    }
    // Comments, blank lines, spaces round the key and value, a carriage return and the unknown key
    // display are all accepted. The missing fullscreen reads as false.
    const auto lenient = desktop::parseWindowState(
        "# a comment\n\n  width = 500 \nheight=700\r\nx=1\ny=2\ndisplay = 3\n", problem);
    ASSERT_TRUE(lenient) << problem;
    EXPECT_EQ(*lenient, (eng::WindowPlacement{1, 2, 500, 700, false}));

    const struct {
        const char* text;
        const char* said;
    } bad[] = {
        {"x=1\ny=2\nwidth=500\n", "lacks"},
        {"", "lacks"},
        {"x=1\ny=2\nwidth=500\nheight=tall\n", "height is 'tall'"},
        {"x=1\ny=2\nwidth=10\nheight=700\n", "width is '10'"},
        {"x=1\ny=2\nwidth=500\nheight=700\nfullscreen=2\n", "fullscreen is '2'"},
        {"x=99999999999\ny=2\nwidth=500\nheight=700\n", "x is"},
        {"x 1\n", "line 1 is not key = value"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        // Cleared so that a message left by the case before cannot satisfy the search below.
        problem.clear();
        EXPECT_FALSE(desktop::parseWindowState(c.text, problem));
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    }
}

TEST_F(WindowStateTest, WritingMakesTheFolderAndReplacesTheFileWhole)
{
    const std::string file = tempDir() + "/config/orblix/window.conf";
    std::string problem;
    EXPECT_FALSE(desktop::readWindowState(file, problem));
    EXPECT_EQ(problem, "") << "no file yet is no problem";

    std::string error;
    ASSERT_TRUE(desktop::writeWindowState(file, {10, 20, 400, 640, false}, error)) << error;
    // Each field differs from the first write, so a leftover of the old file would show in the
    // comparison.
    ASSERT_TRUE(desktop::writeWindowState(file, {11, 21, 401, 641, true}, error)) << error;
    const auto read = desktop::readWindowState(file, problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(*read, (eng::WindowPlacement{11, 21, 401, 641, true}));
    EXPECT_FALSE(std::ifstream(file + ".new")) << "no half-written file is left beside it";

    // A folder where the file's folder should be: said, not thrown.
    std::ofstream(tempDir() + "/blocked") << "a file";
    // "blocked" is a plain file, so no folder can be made beneath it.
    EXPECT_FALSE(desktop::writeWindowState(tempDir() + "/blocked/orblix/window.conf",
                                           {0, 0, 400, 640, false}, error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

} // namespace
