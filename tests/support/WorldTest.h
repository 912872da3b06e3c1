// The fresh-world fixture that every test program uses.
//
// WorldTest builds, for each test, a HeadlessRunner with a World of its
// own: director, scheduler, actions, events, notification centre, a
// key-value store in memory, the built-in asset folder and a random source
// seeded with 1. All of it goes away after the test; nothing leaks into the
// next one.
//
// Log lines at Warn and above are captured instead of printed (with
// ORBLIX_LOG=debug they are printed as well, at that level); logLines()
// and logCount() read them.
//
//   class MenuTest : public WorldTest {};
//   TEST_F(MenuTest, PlayOpensLevelSelect) {
//       runScene(OrblixMenu::scene());
//       runner().tap({400, 640});
//       ...
//   }
//
// A test that needs a store on disk, or a "restart of the game", calls
// reopen(options) (for example with dataDir = tempDir()): the old world is
// destroyed first and a new one built with those options.
//
// The world is destroyed in TearDown(), while the members of a derived
// fixture still exist (scenes' exit hooks may write to them). A fixture
// that overrides TearDown() calls WorldTest::TearDown() at its end.
#pragma once

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class WorldTest : public ::testing::Test {
public:
    struct LogLine {
        eng::LogLevel level;
        std::string tag, message;
    };

    // In-memory store, seed 1, default asset root.
    static eng::WorldOptions defaultOptions();

    // Folders of the source tree, the shared corpora and the built programs.
    static std::string sourceDir() { return ORBLIX_SOURCE_DIR; }
    static std::string corporaDir() { return ORBLIX_CORPORA_DIR; }
    static std::string binDir() { return ORBLIX_BIN_DIR; }

protected:
    explicit WorldTest(const eng::WorldOptions& options = defaultOptions());
    ~WorldTest() override;
    void TearDown() override;

    eng::HeadlessRunner& runner() { return *runner_; }
    eng::World& world() { return runner_->world(); }
    eng::Director& director() { return runner_->director(); }

    // Destroys the current world and builds a new one with `options`.
    void reopen(const eng::WorldOptions& options);

    // Runs `scene` (replacing what runs) and steps one frame so that it is
    // on top. Returns it.
    eng::Scene* runScene(const eng::RefPtr<eng::Scene>& scene);
    // Puts `node` alone into a new scene and runs that.
    eng::Scene* runInScene(const eng::RefPtr<eng::Node>& node);

    // A fresh, empty folder for this test, removed after it.
    const std::string& tempDir();

    const std::vector<LogLine>& logLines() const { return log_; }
    // Captured lines whose tag or message contains `text`.
    size_t logCount(const std::string& text) const;
    void clearLog() { log_.clear(); }

private:
    std::vector<LogLine> log_;
    eng::LogLevel savedLevel_;
    std::string tempDir_;
    std::unique_ptr<eng::HeadlessRunner> runner_;
};
