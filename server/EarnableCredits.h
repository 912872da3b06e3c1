// The most credits the game can ever earn a player: the sum over the level
// table of a best score no play can pass, and what cash-ins bring. Backups
// claim credits up to this over an account's whole life, so a forged
// backup cannot mint more than a perfect player could earn.
#pragma once

#include <cstdint>

namespace server {

std::int64_t maxEarnableCredits();

} // namespace server
