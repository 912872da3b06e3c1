// Desktop drawing cost: one frame of a scene like the puzzle screen's,
// drawn with SDL's software renderer into an 800 x 1280 picture. The
// budget is 2 ms of CPU time per frame (median), under 12 % of a 60 Hz
// frame.
//
// The scene: a full-screen background, the score board and header, 48
// board tiles with their circles, 48 bubbles (40 of them moving), a few
// stars: 150 sprites; 10 labels, one of which counts every frame.
#include "engine/Actions.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/sdl/SdlRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Reads the CPU time used by the calling thread, so time spent waiting or preempted is not
// counted. Only the difference between two readings on the same thread means anything; 2 s and
// 500000 ns come out as 2000.5.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// `scene` is the owning handle, while `counter` is a plain pointer to a label in that tree, valid
// only as long as the tree keeps the label. The three counts let the caller check what was built.
struct PuzzleLikeScene {
    RefPtr<Scene> scene;
    Label* counter = nullptr;
    int sprites = 0, labels = 0, moving = 0;
};

// The sprites add up as 3 full-width pictures, 8 x 6 x 3 = 144 on the board, and stars for the
// rest.
PuzzleLikeScene buildScene()
{
    PuzzleLikeScene p;
    p.scene = Scene::create();
    auto sprite = [&p](const std::string& file, Vec2 at, Node* parent) {
        auto s = Sprite::create(file);
        s->setPosition(at);
        parent->addChild(s);
        ++p.sprites;
        return s;
    };
    auto label = [&p](const std::string& text, float size, Vec2 at) {
        auto l = Label::createWithSystemFont(text, "Arial Bold", size);
        l->setPosition(at);
        p.scene->addChild(l, 5);
        ++p.labels;
        return l;
    };
    sprite("loadingbg.png", {400, 640}, p.scene.get());
    sprite("scoreboard2.png", {400, 1205}, p.scene.get());
    sprite("menutopheader.png", {400, 1100}, p.scene.get());

    auto board = Node::create();
    board->setPosition(100, 1000);
    p.scene->addChild(board);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c) {
            // Relative to the board node, with y falling as rows go down: row 7, column 5 gives
            // (550, -750).
            const Vec2 centre(100.0f * c + 50, -100.0f * r - 50);
            sprite("backimage.png", centre, board.get());
            sprite("backcircle.png", centre, board.get());
            // With six columns the remainder is simply the column, so each column shows one
            // picture, ball1 to ball6.
            auto ball =
                sprite("ball" + std::to_string(1 + (r * 6 + c) % 6) + ".png", centre, board.get());
            // Cells are visited row by row, so rows 0 to 5 and the first four bubbles of row 6
            // move. Each goes 100 down and back, ending where it began, so the endless repeat does
            // not drift.
            if (p.moving < 40) {
                ball->runAction(RepeatForever::create(Sequence::create(
                    {MoveBy::create(0.13f, Vec2(0, -100)), MoveBy::create(0.13f, Vec2(0, 100))})));
                ++p.moving;
            }
        }
    // The sprite total ends this loop, not `i`: from 147 it adds three stars, at y 300, 340 and
    // 380.
    for (int i = 0; p.sprites < 150; ++i)
        sprite("star.png", {720, 300.0f + 40 * static_cast<float>(i)}, p.scene.get());

    label("Target", 36, {170, 1230});
    label("Moves", 36, {400, 1230});
    label("Score", 30, {630, 1230});
    label("2013", 36, {170, 1180});
    label("20", 36, {400, 1180});
    p.counter = label("0", 36, {630, 1180}).get();
    label("0/25", 30, {200, 110});
    label("0/25", 30, {400, 110});
    label("0/25", 30, {600, 110});
    label("X 2", 36, {450, 1080});
    return p;
}

void BM_SoftwareFramePuzzleLikeScene(benchmark::State& state)
{
    setLogLevel(LogLevel::Error);
    HeadlessRunner runner(WorldOptions{"", 1, ""});
    FileUtils::getInstance()->setSearchPaths({"gfx"});
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 800, 1280, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* sdl = target ? SDL_CreateSoftwareRenderer(target.get()) : nullptr;
    if (!sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    {
        // This block ends the wrapper's life before SDL_DestroyRenderer frees the handle it was
        // built on.
        SdlRenderer renderer(sdl);
        renderer.setTargetSurface(target.get()); // blends straight into the picture
        PuzzleLikeScene p = buildScene();
        runner.director().runWithScene(p.scene);
        // There is no return here: after the error the timed loop runs no iterations, and `frames`
        // stays empty.
        if (p.sprites != 150 || p.labels != 10 || p.moving != 40)
            state.SkipWithError("the scene is not the one described");
        runner.step();
        renderer.beginFrame();
        runner.director().drawScene(renderer); // pictures decoded before timing

        std::vector<double> frames;
        int score = 0;
        for (auto _ : state) {
            const double start = threadCpuMs();
            // The text differs on every frame (7, 14, 21, ...), so each frame includes the cost of
            // a changed label.
            p.counter->setString(std::to_string(score += 7));
            runner.director().mainLoop(HeadlessRunner::kFrame);
            renderer.beginFrame();
            runner.director().drawScene(renderer);
            renderer.endFrame();
            // The clock is read before the vector grows, so storing the sample stays out of its
            // own figure.
            frames.push_back(threadCpuMs() - start);
        }
        std::sort(frames.begin(), frames.end());
        // With no samples the index below would read past the end. For 200 frames the median is
        // element 100 and the 99th percentile element 198.
        if (!frames.empty()) {
            state.counters["median_ms"] = frames[frames.size() / 2];
            state.counters["p99_ms"] =
                frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        }
    }
    SDL_DestroyRenderer(sdl);
}
// Two seconds at least, so that the percentiles rest on many frames.
BENCHMARK(BM_SoftwareFramePuzzleLikeScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame without the pixels: the tree walk and the actions, which
// is the engine's part of the software frame above.
void BM_NullFramePuzzleLikeScene(benchmark::State& state)
{
    setLogLevel(LogLevel::Error);
    HeadlessRunner runner(WorldOptions{"", 1, ""});
    FileUtils::getInstance()->setSearchPaths({"gfx"});
    PuzzleLikeScene p = buildScene();
    runner.director().runWithScene(p.scene);
    // The first step runs before the timed loop, keeping its work out of the figure.
    runner.step();
    NullRenderer renderer;
    int score = 0;
    for (auto _ : state) {
        p.counter->setString(std::to_string(score += 7));
        runner.director().mainLoop(HeadlessRunner::kFrame);
        runner.director().drawScene(renderer);
    }
}
BENCHMARK(BM_NullFramePuzzleLikeScene)->Unit(benchmark::kMicrosecond);

} // namespace
