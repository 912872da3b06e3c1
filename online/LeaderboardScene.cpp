#include "online/LeaderboardScene.h"

#include "app/ReplyBody.h"
#include "app/gameData.h"
#include "engine/World.h"
#include "host/JSONX.h"
#include "host/ReplyEnvelope.h"
#include "host/javaInvoke.h"

int LeaderboardScene::UIType = 0;

namespace {
eng::NotificationCenter& notifications()
{
    return eng::World::current()->notifications();
}
} // namespace

eng::RefPtr<LeaderboardScene> LeaderboardScene::create()
{
    return eng::createNode<LeaderboardScene>();
}

bool LeaderboardScene::init()
{
    return initBase();
}

void LeaderboardScene::observeReplies()
{
    if (observing_) return;
    observing_ = true;
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { requestResponse(o); },
        "httpresponse");
}

void LeaderboardScene::stopObservingReplies()
{
    if (!observing_) return;
    observing_ = false;
    notifications().removeObserver(this, "httpresponse");
}

void LeaderboardScene::getUniqueKey()
{
    if (!gameData::getData()->devid.empty()) return;
    backgroundMode_ = true;
    observeReplies();
    getDevKey(gameData::gameName);
}

void LeaderboardScene::getMyLeaderboardRank()
{
    backgroundMode_ = true;
    observeReplies();
    getMyRank(gameData::gameName, gameData::getData()->devid, "all", 0);
}

void LeaderboardScene::getDevKey(const std::string& game)
{
    JSONX body;
    body.add("game", game.c_str());
    const std::string json = body.getJSON();
    javaInvoke::executeHTTPRequest("devkey", "/Score.svc/Rest/devid", json.c_str());
}

void LeaderboardScene::getMyRank(const std::string& game, const std::string& devID,
                                 const std::string& report, int asc)
{
    JSONX body;
    body.add("game", game.c_str());
    body.add("devID", devID.c_str());
    body.addInt("asc", asc);
    body.addInt("ahead", 2);
    body.add("report", report.c_str());
    const std::string json = body.getJSON();
    javaInvoke::executeHTTPRequest("myrank", "/Score.svc/Rest/myrank", json.c_str());
}

void LeaderboardScene::requestResponse(const eng::NotificationCenter::Object& object)
{
    if (!object) return;
    const ServerReply reply = ServerReply::fromEnvelope(*object);
    if (reply.command != "devkey" && reply.command != "myrank") return;
    const ReplyBody body(reply.data);
    if (reply.command == "devkey") {
        if (reply.succeeded()) {
            gameData* data = gameData::getData();
            data->devid = body.text("devid");
            data->save();
        }
        if (backgroundMode_) stopObservingReplies();
    } else if (reply.command == "myrank") {
        if (!reply.succeeded()) return;
        const std::string rank = body.text("rank");
        if (!rank.empty()) notifications().postNotification("rankupdate", rank);
        if (backgroundMode_) stopObservingReplies();
    }
}
