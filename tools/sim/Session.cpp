// The whole-game session. Sections:
//   names        what the player sees, as printed
//   SessionRun   one session: the app's runs, watching, taps, the player's choices
//   runSession   the entry
#include "tools/sim/Session.h"

#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TableView.h"
#include "engine/WallClock.h"
#include "engine/headless/HeadlessRunner.h"
#include "host/javaInvoke.h"
#include "puzzle/Orblixgamescene.h"
#include "tools/sim/Bot.h"
#include "tools/sim/PlayerModel.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimGameArgs.h"
#include "ui/ExitLayer.h"
#include "ui/Orblixlevel.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace sim {

// ---- names ----

std::string viewName(const std::string& screenType, const std::string& dialogName, int dialogType,
                     bool settings)
{
    if (dialogName == "levelStartDialog") return "level-start";
    if (settings) return "settings";
    if (dialogType >= 0) {
        if (screenType == "Orblixgamescene") {
            switch (dialogType) {
            case ExitLayer::kCompleted:
                return "level-completed";
            case ExitLayer::kFailed:
                return "level-failed";
            case ExitLayer::kBuyDrops:
                return "buy-drops";
            case ExitLayer::kBuyShovels:
                return "buy-shovels";
            default:
                return "dialog";
            }
        }
        switch (dialogType) {
        case ExitLayer::kReferralInvitation:
        case ExitLayer::kReferralBonus:
            return "referral";
        case ExitLayer::kBuyLife:
            return "buy-life";
        case ExitLayer::kBuyCoins:
            return "buy-coins";
        default:
            return "dialog";
        }
    }
    if (screenType == "CrossAds") return "cross-ad";
    if (screenType == "SplashScene") return "splash";
    if (screenType == "OrblixMenu") return "menu";
    if (screenType == "Orblixlevel") return "levels";
    if (screenType == "Orblixgamescene") return "puzzle";
    if (screenType == "LeaderboardScene") return "leaderboard";
    return screenType.empty() ? "none" : screenType;
}

namespace {

// Game time within which the game answers a tap or a wait.
constexpr double kAnswerSeconds = 600;
// The calendar at the start of every session, so sessions repeat exactly.
constexpr int64_t kSessionStart = 1'800'000'000;
constexpr int kLifePrice = 5;
constexpr int kContinuePrice = 5;

// ---- SessionRun ----

class SessionRun {
public:
    SessionRun(const SessionConfig& config, std::FILE* out, std::FILE* err)
        : config_(config), out_(out), err_(err)
    {
    }
    ~SessionRun() { closeApp(); }

    int run()
    {
        // The simulator stands in for the platform host: no videos, no
        // store, nothing downloaded; every call gets the failure result.
        javaInvoke::setHostHandler(
            [](const javaInvoke::HostCall&) { return std::optional<std::string>(); });
        int status = !play() ? 1 : salvaged_ ? kStoreSalvagedStatus : 0;
        closeApp();
        javaInvoke::setHostHandler({});
        return status;
    }

private:
    // --- the app's runs ---

    bool openApp()
    {
        eng::WorldOptions options;
        options.dataDir = config_.dataDir;
        options.seed = config_.seed;
        runner_ = std::make_unique<eng::HeadlessRunner>(options);
        runner_->setDrawing(false);
        runner_->world().setRandomSource(
            eng::makeSeededRandom(config_.seed + 0x9E3779B97F4A7C15ull * launches_));
        ++launches_;
        eng::setWallClock([this] { return calendar(); });
        if (!runner_->world().store().problem().empty())
            return fail("the store in " + config_.dataDir +
                        " cannot be used: " + runner_->world().store().problem());
        if (const std::string damage = runner_->world().store().damageReport(); !damage.empty()) {
            std::fprintf(err_, "%s%s\n", prefix().c_str(), damage.c_str());
            salvaged_ = true;
        }
        app_ = std::make_unique<AppDelegate>(options);
        if (!app_->applicationDidFinishLaunching()) return fail("the app did not launch");
        lastView_.clear();
        watch();
        // The start-up cross-ad screen, where there is one, is left with the back key.
        if (!waitFor([this] { return view() == "menu" || view() == "cross-ad"; },
                     "main menu after the launch"))
            return false;
        if (view() == "cross-ad") runner_->backKey();
        return waitFor([this] { return view() == "menu"; }, "main menu after the splash");
    }

    void closeApp()
    {
        if (!runner_) return;
        runner_->director().end();
        runner_->director().applyPendingSceneChanges();
        runner_->world().store().flush();
        app_.reset(); // lets go of the run's class-wide state while the world stands
        elapsedBefore_ += runner_->now();
        runner_.reset();
    }

    // Seconds since the epoch by the session's calendar.
    int64_t calendar() const
    {
        const double gameTime = elapsedBefore_ + (runner_ ? runner_->now() : 0.0);
        return kSessionStart + away_ + static_cast<int64_t>(gameTime);
    }

    // --- watching ---

    GraphicsBase* screen() const
    {
        eng::Node* root = runner_->root();
        if (!root) return nullptr;
        // The screen's own class (a screen may add plain layers of its own to its scene).
        GraphicsBase* plain = nullptr;
        for (const eng::RefPtr<eng::Node>& child : root->getChildren()) {
            auto* layer = dynamic_cast<GraphicsBase*>(child.get());
            if (!layer) continue;
            if (typeOf(layer) != "GraphicsBase") return layer;
            if (!plain) plain = layer;
        }
        return plain;
    }

    // The class of a screen (the puzzle screen does not name its own).
    static std::string typeOf(const GraphicsBase* layer)
    {
        if (!layer) return "";
        if (dynamic_cast<const Orblixgamescene*>(layer)) return "Orblixgamescene";
        return layer->typeName();
    }

    // The dialog on top of the screen, if any.
    ExitLayer* dialog() const
    {
        GraphicsBase* s = screen();
        if (!s) return nullptr;
        ExitLayer* top = nullptr;
        for (eng::Node* child : s->sortedChildren()) {
            auto* d = dynamic_cast<ExitLayer*>(child);
            if (d && d->isVisible()) top = d;
        }
        return top;
    }

    std::string view() const
    {
        // A screen change under way shows the screen it leaves until it ends:
        // touches wait for it.
        if (dynamic_cast<eng::TransitionScene*>(runner_->director().getRunningScene()))
            return lastView_;
        GraphicsBase* s = screen();
        const ExitLayer* d = dialog();
        return viewName(typeOf(s), d ? d->getName() : "", d ? d->dialogType : -1,
                        d && d->musicSlider);
    }

    // Opens a line's object, with the player's number first when there is one.
    void startLine(rapidjson::Writer<rapidjson::StringBuffer>& w) const
    {
        w.StartObject();
        if (config_.player <= 0) return;
        w.Key("player");
        w.Int(config_.player);
    }

    void watch()
    {
        const std::string now = view();
        if (now == lastView_) return;
        lastView_ = now;
        rapidjson::StringBuffer line;
        rapidjson::Writer<rapidjson::StringBuffer> w(line);
        startLine(w);
        w.Key("event");
        w.String("screen");
        w.Key("name");
        w.String(now.c_str());
        w.EndObject();
        std::fprintf(out_, "%s\n", line.GetString());
    }

    // Lets game time pass event by event until `done`, watching the
    // screens; a failure when it does not come within `limit` seconds.
    bool waitFor(const std::function<bool()>& done, const std::string& what,
                 double limit = kAnswerSeconds)
    {
        double waited = 0;
        while (true) {
            watch();
            if (done()) return true;
            if (waited >= limit) {
                char text[64];
                std::snprintf(text, sizeof text, " (%.0f s of game time)", waited);
                return fail("the game stopped answering: no " + what + text);
            }
            const float step = runner_->advanceToNextEvent(static_cast<float>(limit - waited));
            waited += std::max(step, eng::HeadlessRunner::kFrame);
        }
    }

    // --- taps ---

    // The first visible button showing `picture` (with `tag` when one is
    // given), or null. The header's first add button is the life's.
    eng::Node* button(const std::string& picture, int tag = -1) const
    {
        for (eng::Node* b : runner_->findAllByType("ImageButton")) {
            if (!b->isVisibleInTree() || b->displayedPicture() != picture) continue;
            if (tag >= 0 && b->getTag() != tag) continue;
            return b;
        }
        return nullptr;
    }

    bool tap(const std::string& picture, const std::string& expectedView, int tag = -1)
    {
        eng::Node* b = button(picture, tag);
        if (!b) return fail("no " + picture + " button on " + view());
        runner_->tap(eng::HeadlessRunner::worldCenter(b));
        return waitFor([&] { return view() == expectedView; }, expectedView + " after " + picture);
    }

    // A place the player sees whole: from its foot to its top inside the
    // list's box, where a tap on it reaches it.
    static bool wholeInside(const eng::Node* place, float bottom, float top)
    {
        if (!place) return false;
        const eng::Size size = place->getContentSize();
        const eng::Vec2 low = place->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 high = place->convertToWorldSpace(eng::Vec2(size.width, size.height));
        return std::min(low.y, high.y) >= bottom && std::max(low.y, high.y) <= top &&
               !eng::TableView::isClippedOut(place, eng::HeadlessRunner::worldCenter(place));
    }

    // Drags the level list until the place of `level` is whole inside it.
    bool scrollTo(int level)
    {
        auto* levels = dynamic_cast<Orblixlevel*>(screen());
        if (!levels || !levels->levelTable) return fail("no level list on " + view());
        eng::TableView* table = levels->levelTable;
        const float bottom = table->getPosition().y, top = bottom + table->getViewSize().height;
        const float x = table->getViewSize().width / 2;
        const int row = level / std::max(1, levels->levelsPerRow);
        for (int drag = 0; drag < 200; ++drag) {
            if (wholeInside(button("unlock.png", level), bottom, top)) return true;
            // Where the row's middle stands now (its cell may not exist yet).
            const float rowMiddle = bottom + table->getContentOffset().y +
                                    table->getContainerSize().height -
                                    Orblixlevel::kRowHeight * (static_cast<float>(row) + 0.5f);
            const float middle = (bottom + top) / 2;
            const float distance = std::min(600.0f, std::abs(middle - rowMiddle));
            // A row under the middle comes up with an upward drag, and back down.
            const bool up = rowMiddle < middle;
            const float from = up ? bottom + 150 : top - 150;
            const float to = up ? from + distance : from - distance;
            if (distance < 1) break;
            runner_->drag(eng::Vec2(x, from), eng::Vec2(x, to), 8);
            runner_->step();
        }
        return fail("level " + std::to_string(level) + " cannot be scrolled into view");
    }

    // --- the player's choices ---

    bool play()
    {
        if (!openApp()) return false;
        for (int game = 0; game < config_.games; ++game)
            if (!attempt(game)) return false;
        return true;
    }

    gameData& data() const { return *gameData::getData(); }

    // Lives for the next level: bought with coins, or waited for.
    bool getALife()
    {
        if (data().lives >= 1) return true;
        if (data().coins >= kLifePrice) {
            if (!tap("add.png", "buy-life")) return false;
            const std::string under = screenView();
            if (!tap("yes.png", under)) return false;
            if (data().lives < 1) return fail("a life bought with coins did not arrive");
            return true;
        }
        // The life bonus: at most one period (24 minutes) away.
        const int64_t waitStart = calendar();
        if (!waitFor([this] { return data().lives >= 1; }, "life bonus", 24 * 60 + kAnswerSeconds))
            return false;
        printWait(calendar() - waitStart);
        return true;
    }

    void printWait(int64_t seconds)
    {
        rapidjson::StringBuffer line;
        rapidjson::Writer<rapidjson::StringBuffer> w(line);
        startLine(w);
        w.Key("event");
        w.String("wait");
        w.Key("for");
        w.String("life");
        w.Key("seconds");
        w.Int64(seconds);
        w.EndObject();
        std::fprintf(out_, "%s\n", line.GetString());
    }

    // The view of the screen alone (no dialog).
    std::string screenView() const
    {
        GraphicsBase* s = screen();
        return viewName(typeOf(s), "", -1, false);
    }

    bool attempt(int game)
    {
        if (view() == "menu" && data().lives >= 1 && !tap("play.png", "levels")) return false;
        if (view() == "menu" && !getALife()) return false;
        if (view() == "menu" && !tap("play.png", "levels")) return false;
        if (view() != "levels") return fail("the player is lost on " + view());
        if (!getALife()) return false;

        const int unlockedBefore = data().level;
        const int level = std::clamp(data().level, 0, kLevelCount - 1);
        if (!scrollTo(level)) return false;
        if (!tap("unlock.png", "level-start", level)) return false;
        if (!tap("play1.png", "puzzle")) return false;
        auto* puzzle = dynamic_cast<Orblixgamescene*>(screen());
        if (!puzzle) return fail("no puzzle after the level start");

        const uint64_t botSeed = config_.seed * 1000003 + game;
        std::unique_ptr<Bot> bot = config_.playerModel.empty()
                                       ? makeBot(config_.bot, botSeed)
                                       : makePlayer(config_.playerModel, botSeed);
        GameConfig gameConfig;
        gameConfig.level = level;
        gameConfig.seed = config_.seed;
        gameConfig.bot = config_.bot;
        gameConfig.player = config_.playerModel;
        GameResult result;
        while (true) {
            result = GameResult();
            playRunningLevel(*runner_, *puzzle, gameConfig, *bot, result);
            for (const std::string& v : result.violations)
                std::fprintf(err_, "%sgame %d, level %d: violation at %s\n", prefix().c_str(),
                             game + 1, level, v.c_str());
            if (!result.finished || result.invariantViolations > 0)
                return fail("the puzzle of level " + std::to_string(level) + " broke its rules");
            watch();
            if (result.won || data().coins < kContinuePrice) break;
            // A loss: buy moves or seconds and go on while coins allow.
            if (!tap("buy.png", "puzzle")) return false;
        }
        if (!tap(result.won ? "ok.png" : "closebutton.png", "levels")) return false;
        // The line tells what the disk keeps: a game whose save failed is not printed.
        if (!checkSaved()) return false;
        printGame(level, result.won);
        if (!checkBalances(unlockedBefore)) return false;

        if (!result.won && config_.idleAfterLoss > 0 && game + 1 < config_.games) {
            // The player closes the game and comes back later.
            closeApp();
            away_ += config_.idleAfterLoss;
            if (!openApp()) return false;
        }
        return true;
    }

    void printGame(int level, bool won)
    {
        rapidjson::StringBuffer line;
        rapidjson::Writer<rapidjson::StringBuffer> w(line);
        startLine(w);
        w.Key("event");
        w.String("game");
        w.Key("level");
        w.Int(level);
        w.Key("won");
        w.Bool(won);
        w.Key("lives");
        w.Int(data().lives);
        w.Key("coins");
        w.Int(data().coins);
        w.Key("unlocked");
        w.Int(data().level);
        w.Key("clock");
        w.Int64(calendar() - kSessionStart);
        w.EndObject();
        std::fprintf(out_, "%s\n", line.GetString());
        std::fflush(out_);
    }

    bool checkBalances(int unlockedBefore)
    {
        if (data().lives < 0) return fail("lives went negative: " + std::to_string(data().lives));
        if (data().coins < 0) return fail("coins went negative: " + std::to_string(data().coins));
        if (data().level < unlockedBefore)
            return fail("the unlocked level went back from " + std::to_string(unlockedBefore) +
                        " to " + std::to_string(data().level));
        return true;
    }

    bool checkSaved()
    {
        if (!runner_->world().store().problem().empty())
            return fail("the store is not saving: " + runner_->world().store().problem());
        return true;
    }

    bool fail(const std::string& why)
    {
        std::fprintf(err_, "%s%s (clock %lld s)\n", prefix().c_str(), why.c_str(),
                     static_cast<long long>(calendar() - kSessionStart));
        return false;
    }

    // What opens every problem line: the command, and the player when numbered.
    std::string prefix() const
    {
        std::string text = "orblix-sim session: ";
        if (config_.player > 0) text += "player " + std::to_string(config_.player) + ": ";
        return text;
    }

    const SessionConfig& config_;
    std::FILE* out_;
    std::FILE* err_;
    std::unique_ptr<eng::HeadlessRunner> runner_;
    std::unique_ptr<AppDelegate> app_;
    std::string lastView_;
    double elapsedBefore_ = 0; // game time of the app's earlier runs
    int64_t away_ = 0;         // calendar seconds the player was away
    uint64_t launches_ = 0;
    bool salvaged_ = false; // the store was found damaged at a launch
};

} // namespace

// ---- runSession ----

int runSession(const SessionConfig& config, std::FILE* out, std::FILE* err)
{
    SessionRun session(config, out, err);
    return session.run();
}

} // namespace sim
