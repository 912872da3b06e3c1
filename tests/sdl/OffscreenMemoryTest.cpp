// The desktop program under the offscreen video driver, as CI and the
// screenshots run it: its memory does not grow with game time. (A GL
// driver that renders on threads of its own, never held back by a swap,
// once queued every frame: a gigabyte within 20 s of game time.)
#include "tests/sdl/SdlTest.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#ifdef ORBLIX_DESKTOP_PROGRAM

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORBLIX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORBLIX_SANITIZED 1
#endif
#endif

extern char** environ;

namespace {

class OffscreenMemoryTest : public sdl_test::SdlTest {
protected:
    // The peak resident size in MiB of a run to a screenshot after
    // `seconds` of game time, with the offscreen driver and SDL's own
    // choice of renderer; -1 when it did not run to its end.
    long peakMiB(int seconds)
    {
        const std::string shot = tempDir() + "/shot.png";
        std::vector<std::string> args{"env",
                                      "-u",
                                      "SDL_RENDER_DRIVER",
                                      "SDL_VIDEODRIVER=offscreen",
                                      "SDL_AUDIODRIVER=dummy",
                                      ORBLIX_DESKTOP_PROGRAM,
                                      "--data-dir",
                                      tempDir() + "/data",
                                      "--no-host",
                                      "--seed",
                                      "1",
                                      "--level",
                                      "3",
                                      "--screenshot",
                                      shot,
                                      "--after",
                                      std::to_string(seconds)};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "env", &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) return -1;
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1;
        return usage.ru_maxrss / 1024;
    }
};

TEST_F(OffscreenMemoryTest, MemoryStaysFlatOverGameTime)
{
#ifdef ORBLIX_SANITIZED
    GTEST_SKIP() << "a sanitizer's own bookkeeping grows with the frames drawn";
#endif
    const long brief = peakMiB(2);
    ASSERT_GT(brief, 0) << "the program did not run";
    const long longer = peakMiB(30);
    ASSERT_GT(longer, 0) << "the program did not run";
    EXPECT_LT(longer, brief + 64) << "2 s: " << brief << " MiB, 30 s: " << longer << " MiB";
}

} // namespace

#endif
