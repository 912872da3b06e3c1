// The main menu. For now: the background, logo, lives, coins and total
// score, the play button that leads to level select, and the menu music.
#pragma once

#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "ui/GraphicsBase.h"

#include <string>

class OrblixMenu : public GraphicsBase {
public:
    static eng::RefPtr<OrblixMenu> create();
    // A new scene holding OrblixMenu::create().
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    void updateInventory();
    void playCallback(eng::Ref* sender);

    static int Count;           // 1 at start; grows by one with every menu built
    static bool isFirst;        // true until the first menu has finished its entry
    static std::string strRank; // the last rank line received
    static void resetStatics();

    eng::Label* livesLabel = nullptr;
    eng::Label* coinsLabel = nullptr;
    eng::Label* totalScoreLabel = nullptr;
    eng::Label* rankLabel = nullptr;
    eng::ImageButton* playButton = nullptr;

    const char* typeName() const override { return "OrblixMenu"; }
    ~OrblixMenu() override;

private:
    void rankUpdate1(const eng::NotificationCenter::Object& object);
    void stopObserving();
};
