// Tells the player once, on screen, that progress is not being saved:
// the store could not be opened, another game owns the data folder, or a
// save failed. A few lines at the foot of whatever screen is up, for a
// few seconds (following the player to the next screen meanwhile), then
// gone for the rest of the run; the store keeps trying (and logging) on
// its own.
#pragma once

#include "engine/Label.h"
#include "engine/Ref.h"

#include <string>

class SaveProblemNotice : public eng::Ref {
public:
    static constexpr const char* kLabelName = "saveProblemNotice";
    static constexpr const char* kText = "Progress is not being saved";
    static constexpr float kCheckInterval = 0.5f; // seconds between looks at the store
    static constexpr float kShownSeconds = 8;     // before it fades out

    ~SaveProblemNotice() override;
    // Starts looking at the current world's store.
    void watch();
    bool told() const { return told_; }

private:
    void check(float dt);
    void showOnRunningScene();
    bool told_ = false;
    float shownFor_ = 0;
    std::string text_;
    eng::RefPtr<eng::Label> label_; // on the screen it was last put on
};
