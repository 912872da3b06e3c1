/*
 * Compares the time since the stored start with the stored length and pays out lives once the
 * period is over. claim draws the next length first, then either reports the seconds left or
 * grants and restarts through startPeriod, which saves. The caller feeds the seconds to tick until
 * it returns true, then claims again.
 */
#include "ui/LifeBonus.h"

#include "app/gameData.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/WallClock.h"

#include <climits>
#include <cmath>

namespace LifeBonus {
namespace {

int drawPeriod(int odds)
{
    int r = static_cast<int>(eng::randomU32() % 25);
    if (r <= odds) r += 5;
    return 60 * r;
}

int livesFor(double elapsed, long long periods)
{
    const bool small = periods == 1 || elapsed <= kLongAbsence;
    if (gameData::bAdSupported) return small ? 2 : 20;
    return small ? 1 : 5;
}

void startPeriod(gameData& data, double now, int length)
{
    data.bonusTime = now;
    data.duration = length;
    data.save();
}

} // namespace

Claim claim(int odds)
{
    gameData& data = *gameData::getData();
    const double now = static_cast<double>(eng::epochSeconds());
    const int next = drawPeriod(odds);
    Claim out;
    // With no start stored, the period begins now, so elapsed is 0 and the code below reports the
    // full length with nothing granted.
    if (data.bonusTime == 0) startPeriod(data, now, next);

    const double elapsed = now - data.bonusTime;
    // Nothing to measure against: a new period from now.
    if (data.duration <= 0 || elapsed < 0 || !std::isfinite(elapsed)) {
        startPeriod(data, now, next);
        out.remaining = next;
        return out;
    }
    const long long periods = static_cast<long long>(elapsed / data.duration);
    if (periods < 1) {
        out.remaining = static_cast<int>(data.duration - elapsed);
        return out;
    }
    out.granted = livesFor(elapsed, periods);
    // The sum stops at INT_MAX, because signed overflow is undefined.
    data.lives = data.lives > INT_MAX - out.granted ? INT_MAX : data.lives + out.granted;
    startPeriod(data, now, next);
    out.remaining = next;
    return out;
}

bool tick(int& remaining, eng::Label* timerLabel)
{
    remaining -= 1;
    if (remaining < 1) return true;
    if (timerLabel) timerLabel->setString(countdown(remaining));
    return false;
}

std::string countdown(int seconds)
{
    return std::to_string((seconds % 3600) / 60) + ":" + std::to_string(seconds % 60);
}

} // namespace LifeBonus
