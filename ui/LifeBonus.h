// The life bonus: lives granted at random periods of 5 to 24 minutes. The
// main menu and level select both run it, each with its own odds for the
// period's length; the stored "bonustime" (start of the period, epoch
// seconds) and "duration" (its length) carry it across screens and runs.
//
// Granted when a claim finds the period over: with ads 2 lives, or 20 when
// more than one period has passed and the period began over 6 hours ago;
// without ads 1 or 5. A period that cannot be measured (a stored length of
// 0 or less, or a start in the future after the clock was set back) is
// replaced by a new one starting now, granting nothing.
#pragma once

#include <string>

namespace eng {
class Label;
}

namespace LifeBonus {

// The period lengths' odds: a draw r of 0 to 24 minutes becomes r + 5 when
// r is at most this, so the band above it is twice as likely.
constexpr int kMenuOdds = 4;        // 5 to 9 minutes twice as likely
constexpr int kLevelSelectOdds = 9; // 10 to 14 minutes twice as likely
constexpr int kLongAbsence = 21600; // seconds (6 hours)

struct Claim {
    int granted = 0;   // lives added
    int remaining = 0; // seconds left in the current period
};

// Draws the next period's length, then grants what is due and saves.
Claim claim(int odds);

// One second of the countdown: `remaining` goes down by one; while it is at
// least 1 the label shows it as minutes:seconds. True when the period is
// over and the caller claims again.
bool tick(int& remaining, eng::Label* timerLabel);

// "m:s" of the seconds within the hour, without leading zeros (245 -> "4:5").
std::string countdown(int seconds);

} // namespace LifeBonus
