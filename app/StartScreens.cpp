#include "app/StartScreens.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "promo/CrossAds.h"
#include "promo/GamesLayer.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"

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

// One row per screen; a new screen adds its row here.
const std::vector<Screen>& screens()
{
    static const std::vector<Screen> table = {
        {{"menu", "the main menu"}, [] { replaceWith(OrblixMenu::scene()); }},
        {{"levels", "level select"}, [] { replaceWith(Orblixlevel::scene()); }},
        {{"games", "the more-games list, pushed over the menu"},
         [] {
             replaceWith(OrblixMenu::scene());
             eng::Director::getInstance()->pushScene(GamesLayer::scene(false));
         }},
        {{"crossad", "the start-up cross-ad screen"}, [] { replaceWith(CrossAds::scene()); }},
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
