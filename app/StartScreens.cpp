/*
 * Keeps one table that pairs each screen's name and help line with a function that builds it.
 * open() runs the matching function, while exists() and all() read the same table, so the names
 * accepted and the names listed cannot drift apart. Most screens are put over a fresh main menu by
 * overMenu(), and deeper ones are reached by finding the layer inside the new scene and calling
 * the methods its own buttons would use.
 */
#include "app/StartScreens.h"

#include "app/SplashScene.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "online/LeaderboardScene.h"
#include "online/LoginDialog.h"
#include "online/SupportScene.h"
#include "promo/CrossAds.h"
#include "promo/GamesLayer.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"
#include "ui/PurchaseDialogs.h"

#include <functional>

namespace {

// The public entry together with the action that stays private to this code; all() hands out only
// the entry.
struct Screen {
    StartScreens::Entry entry;
    std::function<void()> open;
};

void replaceWith(const eng::RefPtr<eng::Scene>& scene)
{
    eng::Director::getInstance()->replaceScene(scene);
}

// A screen the game pushes over the main menu, so that its Close goes back there.
void overMenu(const eng::RefPtr<eng::Scene>& scene)
{
    // The order matters: the menu replaces the running scene first, and the wanted scene is then
    // pushed on top of it. The other way round, the replacement would take the place of the pushed
    // scene.
    replaceWith(OrblixMenu::scene());
    eng::Director::getInstance()->pushScene(scene);
}

// The main menu with a dialog opened over it by `open`.
void menuWith(void (*open)(OrblixMenu&))
{
    eng::RefPtr<OrblixMenu> menu = OrblixMenu::create();
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    // `open` takes a reference, so without a menu it cannot be called; the empty scene is shown
    // instead.
    if (!menu) return replaceWith(scene);
    scene->addChild(menu);
    replaceWith(scene);
    // By now the menu is in its scene and the scene has been given to the director, so the dialog
    // is added to a menu that is already in place.
    open(*menu);
}

// The leaderboard pushed over the main menu, as the menu's button does; its
// layer, or nullptr.
LeaderboardScene* pushLeaderboard()
{
    eng::RefPtr<eng::Scene> scene = LeaderboardScene::scene();
    overMenu(scene);
    // scene() returns a plain scene, so the layer is found among its children by type. The
    // returned pointer is not an owning one; it is good as long as the scene keeps the layer.
    for (const auto& child : scene->getChildren())
        if (auto* board = dynamic_cast<LeaderboardScene*>(child.get())) return board;
    return nullptr;
}

// The login dialog over the leaderboard, and the dialog its button `open` opens.
void loginThen(void (LoginDialog::*open)(eng::Ref*))
{
    LeaderboardScene* board = pushLeaderboard();
    if (!board) return;
    board->openLoginDialog(LeaderboardScene::kSyncProfile);
    for (const auto& child : board->getChildren())
        if (auto* dialog = dynamic_cast<LoginDialog*>(child.get())) {
            (dialog->*open)(dialog);
            // Leaving the loop right after the call matters, because the call may change the
            // board's children while they are being walked.
            return;
        }
}

// The support screen over the main menu on its Forum tab, with the post
// dialog (or the login it asks for) when `post` is set.
void openForum(bool post)
{
    // The scene is held in a local so that its children can still be searched after it has been
    // pushed. The tab is chosen before the post dialog is asked for, so the dialog comes up over
    // the forum.
    eng::RefPtr<eng::Scene> scene = SupportScene::scene();
    overMenu(scene);
    for (const auto& child : scene->getChildren()) {
        auto* support = dynamic_cast<SupportScene*>(child.get());
        if (!support) continue;
        support->showScreen(SupportScene::kForum);
        if (post) support->postMessageCallback(support);
    }
}

// A scene holding one use of the online screen class (LeaderboardScene::UIType).
eng::RefPtr<eng::Scene> onlineScreen(int uiType)
{
    // The choice is class-wide and is set before create(), so the new layer finds it in place.
    // Nothing here puts the earlier value back.
    LeaderboardScene::UIType = uiType;
    auto scene = eng::Scene::create();
    if (auto layer = LeaderboardScene::create()) scene->addChild(layer);
    return scene;
}

// One row per screen; a new screen adds its row here.
const std::vector<Screen>& screens()
{
    // Built on first use and kept. The functions capture nothing, so each open() makes its scenes
    // anew and no node is held between calls. The order of the rows is the order all() returns.
    static const std::vector<Screen> table = {
        {{"menu", "the main menu"}, [] { replaceWith(OrblixMenu::scene()); }},
        {{"levels", "level select"}, [] { replaceWith(Orblixlevel::scene()); }},
        {{"buy-life", "the menu with the buy-life dialog"},
         [] { menuWith([](OrblixMenu& m) { PurchaseDialogs::openLifeDialog(m); }); }},
        {{"buy-coins", "the menu with the buy-coins dialog"},
         [] { menuWith([](OrblixMenu& m) { PurchaseDialogs::openCoinDialog(m); }); }},
        {{"referral-invite", "the menu with the referral invitation"},
         [] { menuWith([](OrblixMenu& m) { PurchaseDialogs::openReferralDialog(m, 1); }); }},
        {{"referral-bonus", "the menu with the referral bonus"},
         [] { menuWith([](OrblixMenu& m) { PurchaseDialogs::openReferralDialog(m, 2); }); }},
        {{"leaderboard", "the leaderboard over the main menu"}, [] { pushLeaderboard(); }},
        {{"login", "the login dialog over the leaderboard"},
         [] {
             if (LeaderboardScene* board = pushLeaderboard())
                 board->openLoginDialog(LeaderboardScene::kSyncProfile);
         }},
        {{"leaderboard-today", "the leaderboard on its Today list"},
         [] {
             if (LeaderboardScene* board = pushLeaderboard())
                 board->showScreen(LeaderboardScene::kToday);
         }},
        {{"signup", "the sign-up dialog over the login dialog"},
         [] { loginThen(&LoginDialog::signupCallback); }},
        {{"games", "the more-games list, pushed over the menu"},
         [] {
             replaceWith(OrblixMenu::scene());
             eng::Director::getInstance()->pushScene(GamesLayer::scene(false));
         }},
        {{"crossad", "the start-up cross-ad screen"}, [] { replaceWith(CrossAds::scene()); }},
        {{"splash", "the splash, as the cross-ad screen leaves for it"},
         [] { replaceWith(SplashScene::scene()); }},
        {{"support", "the support screen: feedback and the forum"},
         [] { overMenu(SupportScene::scene()); }},
        {{"forum", "the support screen on its Forum tab"}, [] { openForum(false); }},
        {{"forum-post", "the forum's post dialog (or the login it needs)"},
         [] { openForum(true); }},
        {{"store", "the coin store"}, [] { overMenu(onlineScreen(1)); }},
        {{"challenges", "the challenge screen"}, [] { overMenu(onlineScreen(2)); }},
        {{"challenges-list", "the challenge screen on its 1 To 1 list"},
         [] {
             // Held so that the layer can be found after the push, as pushLeaderboard() does;
             // showScreen1() then works on a layer whose scene is already with the director.
             eng::RefPtr<eng::Scene> scene = onlineScreen(2);
             overMenu(scene);
             for (const auto& child : scene->getChildren())
                 if (auto* screen = dynamic_cast<LeaderboardScene*>(child.get()))
                     screen->showScreen1(1);
         }},
    };
    return table;
}

} // namespace

namespace StartScreens {

const std::vector<Entry>& all()
{
    // Copied from the table once, so callers may keep the reference. The texts are string literals
    // and outlive everything that points to them.
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        for (const Screen& s : screens())
            out.push_back(s.entry);
        return out;
    }();
    return entries;
}

bool exists(const std::string& name)
{
    // `name` is a std::string, so this compares characters and not pointers. The match is exact:
    // "menu" is found, "Menu" is not.
    for (const Screen& s : screens())
        if (name == s.entry.name) return true;
    return false;
}

bool open(const std::string& name)
{
    for (const Screen& s : screens()) {
        if (name == s.entry.name) {
            s.open();
            // True says that the name was known and its function ran, not that every layer or
            // dialog could be created.
            return true;
        }
    }
    return false;
}

} // namespace StartScreens
