// The first level's tutorial: scripted colours for the first new balls and
// a hand that shows a swap, one step per settled turn.
#include "puzzle/Orblixgamescene.h"

#include "engine/Actions.h"

namespace {
// Colours of the first six new balls of the tutorial; then 0.
constexpr int kScriptedRefills[] = {2, 3, 2, 1, 2, 4};
constexpr int kScriptedCount = sizeof kScriptedRefills / sizeof kScriptedRefills[0];

constexpr int kLastHandStep = 7; // the hand leaves at this step

// Where the hand goes next, by step (1 to 6): in phase 1, then in the other
// phase. Screen coordinates, y measured up from H - dy.
struct HandLeg {
    float x, dy, seconds;
};
constexpr HandLeg kHandLegs[6][2] = {
    {{470, 470, 0.5f}, {570, 470, 0.5f}}, {{470, 470, 0.5f}, {470, 570, 0.5f}},
    {{370, 870, 0.5f}, {470, 870, 0.5f}}, {{170, 770, 0.5f}, {270, 770, 0.5f}},
    {{570, 870, 0.5f}, {570, 970, 0.5f}}, {{400, 170, 0.0f}, {400, 470, 1.5f}},
};
} // namespace

int Orblixgamescene::setballremainingball()
{
    const int i = scriptedRefills++;
    return i < kScriptedCount ? kScriptedRefills[i] : 0;
}

void Orblixgamescene::Showhelpinghand()
{
    if (tutorialStep != 1) return;
    handSprite = addGraphics(470, 470, "handland.png");
    handPhase = 1;
    const float h = static_cast<float>(screenHeight);
    handSprite->runAction(
        eng::Sequence::create({eng::MoveTo::create(0.5f, eng::Vec2(560, h - 430)),
                               eng::CallFuncN::create([this](eng::Node* n) { swapdone5(n); })}));
}

void Orblixgamescene::swapdone5(eng::Node* node)
{
    (void)node;
    if (!handSprite) return;
    if (tutorialStep >= kLastHandStep || tutorialStep < 1) {
        handSprite->removeFromParent();
        handSprite = nullptr;
        return;
    }
    const HandLeg& leg = kHandLegs[tutorialStep - 1][handPhase == 1 ? 0 : 1];
    handPhase = handPhase == 1 ? 2 : 1;
    const eng::Vec2 to(leg.x, static_cast<float>(screenHeight) - leg.dy);
    handSprite->runAction(
        eng::Sequence::create({eng::MoveTo::create(leg.seconds, to),
                               eng::CallFuncN::create([this](eng::Node* n) { swapdone5(n); })}));
}

void Orblixgamescene::showhandsprite(float dt)
{
    (void)dt;
    if (handSprite) handSprite->setVisible(true);
}
