/*
 * Builds a collect target; fields beyond the two arguments keep their defaults.
 */
#include "puzzle/LevelTarget.h"

eng::RefPtr<BallTarget> BallTarget::create(int needed, int type)
{
    eng::RefPtr<BallTarget> target = eng::makeRef<BallTarget>();
    target->needed = needed;
    target->type = type;
    return target;
}
