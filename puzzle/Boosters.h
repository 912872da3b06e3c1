// What the two boosters cost. Drops and shovels are sold in packs of two for
// four coins: the purchase dialogs announce that price, the puzzle screen
// opens them only for a player who can pay it, and the purchase takes it.
#pragma once

constexpr int kBoosterPackSize = 2;  // boosters added by one purchase
constexpr int kBoosterPackPrice = 4; // coins taken by one purchase
