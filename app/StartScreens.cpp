#include "app/StartScreens.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "online/LeaderboardScene.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"
#include "ui/PurchaseDialogs.h"

#include <functional>

namespace {

struct Screen {
    StartScreens::Entry entry;
    std::function<void()> open;
};

void replaceWith(const eng::RefPtr<eng::Scene>& scene)
{
    eng::Director::getInstance()->replaceScene(scene);
}

// The main menu with a dialog opened over it by `open`.
void menuWith(void (*open)(OrblixMenu&))
{
    eng::RefPtr<OrblixMenu> menu = OrblixMenu::create();
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (!menu) return replaceWith(scene);
    scene->addChild(menu);
    replaceWith(scene);
    open(*menu);
}

// The leaderboard pushed over the main menu, as the menu's button does; its
// layer, or nullptr.
LeaderboardScene* pushLeaderboard()
{
    replaceWith(OrblixMenu::scene());
    eng::RefPtr<eng::Scene> scene = LeaderboardScene::scene();
    eng::Director::getInstance()->pushScene(scene);
    for (const auto& child : scene->getChildren())
        if (auto* board = dynamic_cast<LeaderboardScene*>(child.get())) return board;
    return nullptr;
}

// One row per screen; a new screen adds its row here.
const std::vector<Screen>& screens()
{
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
    };
    return table;
}

} // namespace

namespace StartScreens {

const std::vector<Entry>& all()
{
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
    for (const Screen& s : screens())
        if (name == s.entry.name) return true;
    return false;
}

bool open(const std::string& name)
{
    for (const Screen& s : screens()) {
        if (name == s.entry.name) {
            s.open();
            return true;
        }
    }
    return false;
}

} // namespace StartScreens
