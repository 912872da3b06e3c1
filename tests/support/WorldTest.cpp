/*
 * Gives each test a runner with a world of its own and captures the engine's global log while the
 * fixture lives. The constructor installs the sink before it builds the runner, so lines logged
 * while the world starts are kept too. Destruction goes the other way: first the runner, then the
 * sink that writes into this object, and last the saved log level is put back.
 */
#include "tests/support/WorldTest.h"

#include "engine/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

eng::WorldOptions WorldTest::defaultOptions()
{
    eng::WorldOptions o;
    o.seed = 1;
    return o;
}

WorldTest::WorldTest(const eng::WorldOptions& options) : savedLevel_(eng::logLevel())
{
    // Any value, even an empty one, turns echoing on and leaves the log level alone.
    const bool echo = std::getenv("ORBLIX_LOG") != nullptr;
    if (!echo) eng::setLogLevel(eng::LogLevel::Warn);
    eng::setLogSink(
        [this, echo](eng::LogLevel level, const std::string& tag, const std::string& message) {
            log_.push_back({level, tag, message});
            if (echo) std::fprintf(stderr, "[%s] %s\n", tag.c_str(), message.c_str());
        });
    runner_ = std::make_unique<eng::HeadlessRunner>(options);
}

void WorldTest::TearDown()
{
    runner_.reset();
}

WorldTest::~WorldTest()
{
    runner_.reset();
    eng::setLogSink({});
    eng::setLogLevel(savedLevel_);
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

void WorldTest::reopen(const eng::WorldOptions& options)
{
    // A plain assignment would build the new world while the old one still lived.
    runner_.reset();
    runner_ = std::make_unique<eng::HeadlessRunner>(options);
}

eng::Scene* WorldTest::runScene(const eng::RefPtr<eng::Scene>& scene)
{
    if (!scene) return nullptr;
    if (director().getRunningScene())
        director().replaceScene(scene);
    else
        director().runWithScene(scene);
    runner_->step();
    return scene.get();
}

eng::Scene* WorldTest::runInScene(const eng::RefPtr<eng::Node>& node)
{
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (node) scene->addChild(node);
    return runScene(scene);
}

const std::string& WorldTest::tempDir()
{
    if (tempDir_.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orblix-test-XXXXXX").string();
        // mkdtemp() fills in the X's in place; on failure the path stays empty and the next call
        // tries again.
        if (mkdtemp(pattern.data())) tempDir_ = pattern;
    }
    return tempDir_;
}

size_t WorldTest::logCount(const std::string& text) const
{
    size_t n = 0;
    for (const LogLine& l : log_)
        if (l.tag.find(text) != std::string::npos || l.message.find(text) != std::string::npos) ++n;
    return n;
}
