/*
 * Offers a video through a pulsing button, passes the launch to the host, and adds earned coins to
 * the saved game data.
 */
#include "ui/VideoOffer.h"

#include "app/HostAmount.h"
#include "app/gameData.h"
#include "engine/Actions.h"
#include "host/javaInvoke.h"
#include "ui/GraphicsBase.h"

#include <climits>

namespace VideoOffer {
namespace {
constexpr float kPulseSeconds = 2;
constexpr float kPulseScale = 1.5f;
} // namespace

eng::ImageButton* addButton(GraphicsBase& screen, float x, float y, float scale,
                            eng::ImageButton::Callback pressed)
{
    if (!javaInvoke::isVideoAdAvailable()) return nullptr;
    eng::ImageButton* button = screen.addButton(x, y, "coin2.png", std::move(pressed));
    if (!button) return nullptr;
    button->setScale(scale);
    eng::RefPtr<eng::ScaleBy> grow = eng::ScaleBy::create(kPulseSeconds, kPulseScale);
    // ScaleBy is relative, so the factors must multiply to 1 (1.5 x 1/1.5), or the button would
    // drift in size with every repeat.
    eng::RefPtr<eng::ScaleBy> shrink = eng::ScaleBy::create(kPulseSeconds, 1 / kPulseScale);
    button->runAction(eng::RepeatForever::create(eng::Sequence::create({grow, shrink})));
    return button;
}

void launch(eng::ImageButton* button)
{
    if (button) button->setVisible(false);
    javaInvoke::showVideoAd(kRequestedCoins);
}

void creditCoins(int coins)
{
    gameData* data = gameData::getData();
    // Compares before adding, so the sum can't overflow: at INT_MAX - 4, crediting 10 gives
    // INT_MAX. Needs `coins` to be zero or more.
    data->coins = data->coins > INT_MAX - coins ? INT_MAX : data->coins + coins;
    data->save();
}

bool creditScreenReward(const eng::NotificationCenter::Object& object)
{
    // The reported amount only decides whether to pay: a report of 50 still credits 10.
    if (::hostAmount(object) <= 0) return false;
    creditCoins(kScreenReward);
    return true;
}

} // namespace VideoOffer
