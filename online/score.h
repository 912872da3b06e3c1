// One row of a ranking list: a player as the server lists them.
#pragma once

#include "engine/Ref.h"

#include <string>

class score : public eng::Ref {
public:
    // Four empty texts and a score of 0.
    static eng::RefPtr<score> create() { return eng::RefPtr<score>(new score()); }

    std::string name; // display name
    std::string city;
    std::string country;
    std::string pid; // player id, kept but not shown
    float value = 0; // the score ("score" is the class's own name)
};
