// The menu's background: coloured bubbles that fall from above the top
// edge, bouncing off the sides, and go once they have left the bottom.
#include "ui/OrblixMenu.h"

#include "engine/Random.h"

#include <algorithm>

namespace {
constexpr int kBubbleOrder = 2; // over the background, under the logo and buttons
constexpr float kStartY = -100; // above the top edge (top-left coordinates)
constexpr float kLeftBounce = 10;
constexpr float kRightOvershoot = 100;
constexpr float kGoneBelow = -50; // engine y under which a bubble is gone
} // namespace

void OrblixMenu::initList()
{
    if (ballList.empty())
        ballList = {"png_bubble1.png", "png_bubble2.png", "png_bubble3.png", "png_bubble4.png",
                    "png_bubble5.png"};
    ballList1.clear();
}

void OrblixMenu::addballs(float dt)
{
    (void)dt;
    if (ballList.empty() || screenWidth <= 0) return;
    auto ball = eng::makeRef<Ballinfo>();
    const std::string& picture = ballList[eng::randomU32() % ballList.size()];
    const float x = static_cast<float>(eng::randomU32() % static_cast<uint32_t>(screenWidth));
    eng::Sprite* sprite = addGraphics(x, kStartY, picture);
    if (!sprite) return;
    sprite->setLocalZOrder(kBubbleOrder);
    ball->node = eng::RefPtr<eng::Sprite>(sprite);
    if (eng::randomU32() % 2 == 1) ball->dx = -3;
    ballList1.push_back(ball);
}

void OrblixMenu::rotateballs(float dt)
{
    (void)dt;
    const float W = static_cast<float>(screenWidth);
    for (size_t i = ballList1.size(); i-- > 0;) {
        Ballinfo& ball = *ballList1[i];
        eng::Sprite* sprite = ball.node.get();
        if (!sprite || sprite->getParent() != this) continue; // another menu's bubble
        const eng::Vec2 p = sprite->getPosition();
        // A side turns a bubble only while it moves towards it, so one that
        // starts within the margin drifts out instead of shaking in place.
        if (p.x - kLeftBounce < 0 && ball.dx < 0) ball.dx = -ball.dx;
        if (p.x + sprite->getContentSize().width > W + kRightOvershoot && ball.dx > 0)
            ball.dx = -ball.dx;
        sprite->setPosition(p.x + static_cast<float>(ball.dx), p.y + static_cast<float>(ball.dy));
        if (sprite->getPositionY() < kGoneBelow) {
            sprite->removeFromParent();
            ballList1.erase(ballList1.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
