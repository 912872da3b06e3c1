// Opening the purchase and referral dialogs over a screen (the main menu
// and level select share these), each centred over it.
#pragma once

#include "engine/Ref.h"

#include <string>

class ExitLayer;
class GraphicsBase;

namespace PurchaseDialogs {

// Store kind whose coin purchase first asks the host for the product's
// details; the host's answer ("showbuyscreen") opens the coin dialog.
constexpr int kDetailsFirstMarket = 7;

// "Buy Life": one life for 5 coins. The dialog, or null when none opened.
eng::RefPtr<ExitLayer> openLifeDialog(GraphicsBase& screen);
// "Buy Coins" through the host's store (the product text is not shown).
void openCoinDialog(GraphicsBase& screen, const std::string& productText = "");
// The add-coins button: the coin dialog, or with a details-first store a
// request for the product's details.
void askForCoins(GraphicsBase& screen);
// The referral invitation (type 1) or the waiting bonus (any other type).
void openReferralDialog(GraphicsBase& screen, int type);

} // namespace PurchaseDialogs
