// The splash screen: loads sound, starts the one-time online work (referral
// key, device registration through a background leaderboard kept for the
// whole run) and hands over to the main menu 0.2 s later.
#pragma once

#include "engine/Scene.h"
#include "ui/GraphicsBase.h"

class LeaderboardScene;

class SplashScene : public GraphicsBase {
public:
    static eng::RefPtr<SplashScene> create();
    // A new scene holding SplashScene::create().
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;

    // Leaves for the main menu through a 0.5 s tiled fade towards the top right.
    void changeMainScene(float dt);

    // Background leaderboard instance: device key and rank requests for
    // screens that never show the leaderboard. Made by the splash, kept for the run.
    static thread_local eng::RefPtr<LeaderboardScene> leaderboard; // run state

    static constexpr float kMenuDelay = 0.2f;
    static constexpr const char* kMenuKey = "changeMainScene"; // the timer of the move on
    static constexpr float kFadeDuration = 0.5f;

    const char* typeName() const override { return "SplashScene"; }
};
