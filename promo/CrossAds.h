// The cross-ad screen, the first screen of a run while ads are on: a large
// promotional picture, a "More Games" bar and four ad tiles for the maker's
// other games. The tiles slide in over 1 s and, from 1.2 s, one of them
// (chosen at random at every start) pulses. Tapping a tile asks the host to
// show that ad (the host gets the tile's number, 1 to 4); the screen stays.
// The large picture, the close button and the back key lead on to the game:
// they replace this screen with the splash, once, however often they are
// pressed before the change takes effect. There is no time-out.
#pragma once

#include "engine/Scene.h"
#include "ui/GraphicsBase.h"

#include <vector>

class CrossAds : public GraphicsBase {
public:
    // 0: the portrait layout; any other value the landscape one. Nothing in
    // the game changes it.
    static thread_local int orientation;

    static eng::RefPtr<CrossAds> create();
    // A new scene holding CrossAds::create().
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;

    // Slides `item` in: moves it at once by (dx, dy) (engine units, y up),
    // then back to where it was over kSlideSeconds.
    void showStartAction(eng::Node* item, float dx, float dy);
    // Starts the pulse of the pulsing tile (scheduled once, kPulseDelay in).
    void showBackImage(float dt);
    void showad(eng::Ref* sender);
    // The host's "showCrossAd" (two ints); nothing when the host has none.
    static void showCrossAd(int index, int market);
    void gotoGameScreen(eng::Ref* sender);
    void onKeyReleased(eng::KeyCode key) override;
    // The four tile pictures are usable pictures among the assets (checked
    // in order, stopping at the first that is not). Start-up does not ask.
    static bool isAdready();

    // --- fields, in declaration order ---
    eng::Node* pulsingTile = nullptr; // one of the tiles; the layer owns it

    // The large picture, then tiles 1 to 4.
    const std::vector<eng::Node*>& items() const { return items_; }

    static constexpr float kSlideSeconds = 1.0f;
    static constexpr float kPulseDelay = 1.2f;
    static constexpr float kPulseSeconds = 1.0f;
    static constexpr float kPulseScale = 1.08f;
    static constexpr const char* kPulseKey = "showBackImage";

    const char* typeName() const override { return "CrossAds"; }

private:
    std::vector<eng::Node*> items_;
    bool leaving_ = false; // the splash is on its way
};
