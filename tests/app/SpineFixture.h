// A fresh run for every test of the spine: the fresh world of WorldTest
// (which starts the run's class-wide state afresh) with the game's search
// paths, and a stand-in host that records every bridge call.
//
//   class MyTest : public SpineTest {};
//   TEST_F(MyTest, X) { gameData::getData(); ...; EXPECT_EQ(requests(), ...); }
#pragma once

#include "app/AppDelegate.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/NotificationCenter.h"
#include "engine/headless/HeadlessRunner.h"
#include "host/javaInvoke.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class SpineTest : public WorldTest {
protected:
    static eng::WorldOptions worldOptions() { return defaultOptions(); }

    SpineTest() { world().files().setSearchPaths({"gfx", "ads1"}); }

    void SetUp() override
    {
        javaInvoke::setHostHandler([this](const javaInvoke::HostCall& call) {
            hostCalls.push_back(call);
            // The stand-in takes every request; the tests deliver the replies.
            if (call.method == "ExecuteRequest") return std::optional<std::string>(std::string());
            auto it = hostAnswers.find(call.method);
            if (it != hostAnswers.end()) return std::optional<std::string>(it->second);
            return std::optional<std::string>();
        });
    }

    void TearDown() override
    {
        javaInvoke::setHostHandler({});
        WorldTest::TearDown();
    }

    // Bridge calls to one host method, in order.
    std::vector<javaInvoke::HostCall> callsTo(const std::string& method) const
    {
        std::vector<javaInvoke::HostCall> out;
        for (const auto& c : hostCalls)
            if (c.method == method) out.push_back(c);
        return out;
    }

    // Command names of the server requests sent, in order.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> out;
        for (const auto& c : callsTo("ExecuteRequest"))
            if (c.args.size() == 3) out.push_back(c.args[2]);
        return out;
    }

    // Audio requests of one kind ("playMusic", "playEffect", ...).
    std::vector<eng::AudioEvent> audio(const std::string& op) const
    {
        std::vector<eng::AudioEvent> out;
        for (const auto& e : eng::Audio::getInstance()->events())
            if (e.op == op) out.push_back(e);
        return out;
    }

    eng::KeyValueStore& store() { return world().store(); }
    eng::NotificationCenter& notifications() { return world().notifications(); }

    std::vector<javaInvoke::HostCall> hostCalls;
    std::map<std::string, std::string> hostAnswers; // method -> result text
};

// Records the objects posted under one notification name.
class PostRecorder : public eng::Ref {
public:
    PostRecorder(eng::NotificationCenter& center, const std::string& name)
    {
        center.addObserver(
            this, [this](const eng::NotificationCenter::Object& o) { posts.push_back(o); }, name);
    }
    std::vector<eng::NotificationCenter::Object> posts;
};
