// Small records of the puzzle screen's effects and options menu.
#pragma once

#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace eng {
class ImageButton;
}

// One star of a burst.
class Brakingstar : public eng::Ref {
public:
    eng::RefPtr<eng::Sprite> sprite;
    int burst = 0; // the clearing that made it (its life ends with that clearing's)
};

// One lightning of a row or column clear, flickering for a few ticks.
class showanimation : public eng::Ref {
public:
    int frame = 0; // ticks shown
    eng::RefPtr<eng::Sprite> sprite;
};

// One item of the options menu.
class optionsprit : public eng::Ref {
public:
    eng::RefPtr<eng::ImageButton> button;
};
