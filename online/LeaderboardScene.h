// The online screen class: leaderboard, coin store and challenge screens,
// chosen by UIType before create(), and the hidden background instance the
// splash keeps for the run (UIType 3) for device registration and the rank.
//
// For now it holds the background work only; the screens come with their
// own work.
#pragma once

#include "engine/NotificationCenter.h"
#include "ui/GraphicsBase.h"

#include <string>

class LeaderboardScene : public GraphicsBase {
public:
    // Which screen the next create() builds: 0 leaderboard, 1 coin store,
    // 2 challenges, 3 none (background instance).
    static int UIType;

    static eng::RefPtr<LeaderboardScene> create();
    bool init() override;

    // Registers the device with the server unless a device id is stored.
    void getUniqueKey();
    // Asks for the player's rank; the reply is posted as "rankupdate".
    void getMyLeaderboardRank();

    void getDevKey(const std::string& game);
    void getMyRank(const std::string& game, const std::string& devID, const std::string& report,
                   int asc);

    // Observer of "httpresponse" while background work waits for its reply.
    void requestResponse(const eng::NotificationCenter::Object& object);

    bool isBackgroundMode() const { return backgroundMode_; }
    const char* typeName() const override { return "LeaderboardScene"; }

private:
    void observeReplies();
    void stopObservingReplies();
    bool backgroundMode_ = false;
    bool observing_ = false;
};
