#include "app/StartScreens.h"

#include "engine/Director.h"
#include "engine/Scene.h"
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

// One row per screen; a new screen adds its row here.
const std::vector<Screen>& screens()
{
    static const std::vector<Screen> table = {
        {{"menu", "the main menu"}, [] { replaceWith(OrblixMenu::scene()); }},
        {{"levels", "level select"}, [] { replaceWith(Orblixlevel::scene()); }},
        {{"buy-life", "the menu with the buy-life dialog"},
         [] { menuWith([](OrblixMenu& m) { PurchaseDialogs::openLifeDialog(m); }); }},
        {{"referral-invite", "the menu with the referral invitation"},
         [] { menuWith([](OrblixMenu& m) { PurchaseDialogs::openReferralDialog(m, 1); }); }},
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
