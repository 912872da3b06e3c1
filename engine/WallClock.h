// The calendar clock the game reads: whole seconds since the Unix epoch.
// By default the system clock; a test or the simulator sets a clock of its
// own on the world, so that days can pass in a moment and repeat exactly.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

using WallClock = std::function<int64_t()>;

// Seconds since the epoch by the current world's clock (the system clock
// when it has none, or outside any world).
int64_t epochSeconds();
// The current world's clock; an empty one restores the system clock.
void setWallClock(WallClock clock);
// The system's own clock.
int64_t systemEpochSeconds();

} // namespace eng
