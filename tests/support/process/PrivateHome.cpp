// Every test process gets a home of its own: before any test runs, HOME and
// the XDG folders point into a fresh private folder under the temporary
// folder, which is removed when the process ends. So nothing a test (or a
// program it starts: the game, the server, the Java host, the speech
// synthesiser's sound library) writes by default lands in the user's real
// data folder or settings, and two test runs at once never share one.
//
// This file is compiled into every test program (an interface source of the
// test support library), so that its start-up code runs in each.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

class PrivateHome {
public:
    PrivateHome()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orblix-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        owner_ = ::getpid();
        setFolder("HOME", "");
        setFolder("XDG_DATA_HOME", "/.local/share");
        setFolder("XDG_CONFIG_HOME", "/.config");
        setFolder("XDG_CACHE_HOME", "/.cache");
        setFolder("XDG_STATE_HOME", "/.local/state");
        setFolder("XDG_RUNTIME_DIR", "/run");
        // The game's own data-folder setting would win over the home folder.
        ::unsetenv("ORBLIX_DATA_DIR");
    }
    ~PrivateHome()
    {
        // A forked child that exits normally must not remove its parent's home.
        if (dir_.empty() || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    void setFolder(const char* name, const char* below)
    {
        const std::string path = dir_ + below;
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        // The runtime folder must be private; the others are private already.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        ::setenv(name, path.c_str(), 1);
    }

    std::string dir_;
    pid_t owner_ = 0;
};

const PrivateHome kPrivateHome;

} // namespace
