// Tells the player once, on screen, that the saved game was found damaged
// (what was recovered of it, and where the old file lies), and once that
// progress is not being saved: the store could not be opened, another
// game owns the data folder, or a save failed. A few lines at the foot of
// whatever screen is up, for a few seconds (following the player to the
// next screen meanwhile), then gone for the rest of the run; the store
// keeps trying (and logging) on its own. The damage comes first: it is
// known from the start.
#pragma once

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/World.h"

#include <string>

class SaveProblemNotice : public eng::Ref {
public:
    static constexpr const char* kLabelName = "saveProblemNotice";
    static constexpr const char* kText = "Progress is not being saved";
    static constexpr const char* kDamagedText = "The saved game was damaged";
    static constexpr float kCheckInterval = 0.5f; // seconds between looks at the store
    static constexpr float kShownSeconds = 8;     // before it fades out

    ~SaveProblemNotice() override;
    // Starts looking at the current world's store.
    void watch();
    bool told() const { return told_; }
    bool damageTold() const { return damageTold_; }

private:
    void check(float dt);
    void showOnRunningScene();
    // Starts showing the next thing to tell, if any; false when there is none yet.
    bool showNext(eng::World& world);
    bool told_ = false;
    bool damageTold_ = false;
    float shownFor_ = 0;
    std::string text_;
    eng::RefPtr<eng::Label> label_; // on the screen it was last put on
};
