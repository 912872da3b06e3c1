/*
 * Works out a level's aimed win rate, peak flag and floors by arithmetic on its number alone.
 */
#include "tools/sim/LevelCurve.h"

#include <algorithm>

namespace sim {

CurveTarget curveTarget(int level)
{
    const int n = level + 1; // the number the player sees
    CurveTarget t;
    if (n <= 10) {
        t.regular = 0.97;
    } else if (n <= 30) {
        t.regular = 0.90;
    } else {
        t.regular = 0.86 - 0.26 * (n - 31) / (291.0 - 31.0);
    }
    if (n >= 20 && n % 10 == 0) {
        t.peak = true;
        // Index 39 is level 40: 0.86 - 0.009 = 0.851, less 0.17 gives 0.681.
        t.regular = std::max(0.40, t.regular - 0.17);
    }
    t.casualFloor = n <= 10 ? 0.80 : 0.10;
    t.expertFloor = n <= 50 ? 0.90 : 0.0;
    return t;
}

} // namespace sim
