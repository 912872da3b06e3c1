// The rewarded-video offer that the main menu, level select and the
// failed-level dialog share: a pulsing coin button shown while the host has
// a video ready, the host's launch of it, and the host's reported amounts.
#pragma once

#include "engine/Button.h"
#include "engine/NotificationCenter.h"

class GraphicsBase;

namespace VideoOffer {

constexpr float kLaunchDelay = 2;   // seconds from the press to the video
constexpr int kScreenReward = 10;   // coins a video earns on the menu and level select
constexpr int kRequestedCoins = 10; // the reward asked of the host

// The "coin2.png" button at top-left (x, y), scaled and pulsing for ever
// (by 1.5 over 2 s and back), when the host has a video ready; else null.
eng::ImageButton* addButton(GraphicsBase& screen, float x, float y, float scale,
                            eng::ImageButton::Callback pressed);
// Hides the button and asks the host to play the video.
void launch(eng::ImageButton* button);

// Adds `coins` to the balance (capped at the largest int) and saves.
void creditCoins(int coins);
// A watched video on the menu or level select: the fixed reward, when the
// host reports a real one. True when coins were credited.
bool creditScreenReward(const eng::NotificationCenter::Object& object);

} // namespace VideoOffer
