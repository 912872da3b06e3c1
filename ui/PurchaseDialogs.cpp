/*
 * Each opener makes an ExitLayer, fills it with one kind of screen, then hands it to the given
 * GraphicsBase to show at the centre. When no layer can be made, nothing is shown. askForCoins
 * chooses by market: 7 sends a product request to the host and opens nothing itself.
 */
#include "ui/PurchaseDialogs.h"

#include "app/gameData.h"
#include "host/javaInvoke.h"
#include "ui/ExitLayer.h"

namespace PurchaseDialogs {

eng::RefPtr<ExitLayer> openLifeDialog(GraphicsBase& screen)
{
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    if (!dialog) return nullptr;
    dialog->showLifeBuyScreen();
    screen.showDialogAtCenter(dialog);
    return dialog;
}

void openCoinDialog(GraphicsBase& screen, const std::string& productText)
{
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    if (!dialog) return;
    dialog->showCoinBuyScreen(productText);
    screen.showDialogAtCenter(dialog);
}

void askForCoins(GraphicsBase& screen)
{
    if (gameData::inAppMarket == kDetailsFirstMarket) {
        javaInvoke::getProductInfo();
        return;
    }
    openCoinDialog(screen);
}

void openReferralDialog(GraphicsBase& screen, int type)
{
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    if (!dialog) return;
    dialog->getReferralScreenLayer(&screen, type);
    screen.showDialogAtCenter(dialog);
}

} // namespace PurchaseDialogs
