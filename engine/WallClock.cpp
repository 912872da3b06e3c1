/*
 * Takes the time from the current world's clock, or from the system when none is set; setting one
 * outside a world does nothing.
 */
#include "engine/WallClock.h"

#include "engine/World.h"

#include <ctime>

namespace eng {

int64_t systemEpochSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t epochSeconds()
{
    World* world = World::current();
    if (world && world->wallClock()) return world->wallClock()();
    return systemEpochSeconds();
}

void setWallClock(WallClock clock)
{
    if (World* world = World::current()) world->wallClock() = std::move(clock);
}

} // namespace eng
