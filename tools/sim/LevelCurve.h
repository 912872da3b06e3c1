// The difficulty curve the level table is tuned to: the win rate the
// `regular` player model should have on each level, the band around it,
// and the floors the other models must keep. Levels are level indexes
// (0 to 290); the player sees index + 1, and the curve is written in the
// player's numbers below.
//
//   levels 1-10    0.97 (the tutorial is always won)
//   levels 11-30   0.90 (the band of 0.85 to 0.95)
//   from level 31  a gentle baseline from 0.86 down to 0.60 at level 291
//   every tenth level from 20 on is a planned peak: 0.17 below the
//   baseline (10 to 25 points below its neighbours), never below 0.40
//
//   casual: 0.80 or more on levels 1-10, and no level below 0.10
//   expert: 0.90 or more on levels 1-50
#pragma once

namespace sim {

struct CurveTarget {
    double regular = 0;     // the aimed win rate of `regular`
    double casualFloor = 0; // the least `casual` may win
    double expertFloor = 0; // the least `expert` may win
    bool peak = false;
};

// Half the width of the band around the aimed rate that counts as on the curve.
constexpr double kCurveBand = 0.05;
// A jump between neighbours above this, other than into or out of a
// peak, is a flaw of the curve.
constexpr double kMaxNeighbourJump = 0.15;

CurveTarget curveTarget(int level);

} // namespace sim
