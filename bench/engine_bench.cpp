// Engine core speed: one headless frame of a busy scene.
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

// 500 nodes (50 groups of 9 under a layer, z mixed) with 200 running
// actions of the kinds the game uses, and a few timers.
RefPtr<Scene> busyScene()
{
    auto scene = Scene::create();
    auto layer = Layer::create();
    scene->addChild(layer);
    // Starts at 2 because the scene and the layer count towards the 500.
    int nodes = 2, actions = 0;
    for (int g = 0; g < 50; ++g) {
        auto group = Node::create();
        group->setPosition(16.0f * g, 25.0f * g);
        layer->addChild(group, g % 3 - 1);
        ++nodes;
        // A full group adds 10 nodes, so 49 groups bring the count to 492; the last group adds
        // itself and only 7 children to stop at exactly 500.
        for (int i = 0; i < 9 && nodes < 500; ++i, ++nodes) {
            auto n = Node::create();
            n->setContentSize(Size(100, 100));
            n->setAnchorPoint(Vec2(0.5f, 0.5f));
            n->setPosition(100.0f * i, 0);
            group->addChild(n, i % 2);
            // The loop header still counts this node; it just gets no action. The first 200
            // children carry them all.
            if (actions >= 200) continue;
            // Cycling through four kinds gives 50 actions of each.
            switch (actions % 4) {
            case 0:
                // The two moves cancel out, so nodes do not drift however many frames run, and
                // repeating forever keeps the number of running actions constant.
                n->runAction(RepeatForever::create(Sequence::create(
                    {MoveBy::create(0.22f, Vec2(0, -100)), MoveBy::create(0.22f, Vec2(0, 100))})));
                break;
            case 1:
                n->runAction(RepeatForever::create(
                    Sequence::create({ScaleTo::create(0.2f, 0.7f), ScaleTo::create(0.2f, 1.0f)})));
                break;
            case 2:
                n->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
                break;
            default:
                n->runAction(RepeatForever::create(
                    Sequence::create({FadeTo::create(0.3f, 80), DelayTime::create(0.1f),
                                      FadeTo::create(0.3f, 255), CallFunc::create([] {})})));
                break;
            }
            ++actions;
        }
    }
    // Five timers with their own keys, "t0" to "t4", at intervals from 0.25 to 1.25 seconds.
    for (int t = 0; t < 5; ++t)
        layer->schedule([](float) {}, "t" + std::to_string(t), 0.25f * (t + 1));
    return scene;
}

void BM_HeadlessFrame500Nodes200Actions(benchmark::State& state)
{
    setLogLevel(LogLevel::Error);
    HeadlessRunner runner(WorldOptions{"", 1, ""});
    runner.director().runWithScene(busyScene());
    runner.step();
    // Guards the figure in the benchmark's name: after SkipWithError the timed loop does not run,
    // so a scene with another load reports no time.
    if (runner.world().actions().totalRunningActions() != 200)
        state.SkipWithError("not 200 actions");
    for (auto _ : state)
        runner.step(HeadlessRunner::kFrame);
}
BENCHMARK(BM_HeadlessFrame500Nodes200Actions)->Unit(benchmark::kMicrosecond);

// The simulator's clock: a jump to the next event in the same scene.
void BM_AdvanceToNextEvent(benchmark::State& state)
{
    setLogLevel(LogLevel::Error);
    HeadlessRunner runner(WorldOptions{"", 1, ""});
    runner.director().runWithScene(busyScene());
    runner.step();
    // Each pass goes on from where the last one left the scene; building it is not timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(runner.advanceToNextEvent(1.0f));
}
BENCHMARK(BM_AdvanceToNextEvent)->Unit(benchmark::kMicrosecond);

} // namespace
