// The referral dialogs of the main menu: the invitation to share the game
// for coins per referral, and the bonus that referrals have earned.
#include "ui/ExitLayer.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Log.h"
#include "host/ServerSettings.h"
#include "host/javaInvoke.h"
#include "ui/OrblixMenu.h"
#include "ui/VideoOffer.h"

namespace {
constexpr const char* kTag = "Referral";
constexpr int kShareMarket = 10; // the store kind the host shares referral links with

// The characters a URL may carry unescaped. The ranges are spelled out so that the locale has no
// say, as it would with isalnum().
bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string percentEncoded(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, and unsigned so that bytes above 127 keep both hex digits in the range 0
    // to 15. A space (0x20) becomes %20, and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
} // namespace

std::string ExitLayer::referralLink(const std::string& shareHost, const std::string& key)
{
    // The empty text tells shareCallback() that there is nothing to share.
    if (shareHost.empty()) return {};
    return "http://" + shareHost + "/orblix.aspx?key=" + percentEncoded(key);
}

void ExitLayer::getReferralScreenLayer(GraphicsBase* parent, int type)
{
    const bool invitation = type == kReferralInvitation;
    // Every type but the invitation is stored as the bonus. Both values also stand for level
    // results, so the buttons here use only call-backs that do not read dialogType.
    beginScreen(invitation ? kReferralInvitation : kReferralBonus);
    parentLayer = parent;
    const float w = kWidth, h = kHeight;
    const gameData* data = gameData::getData();
    addBMLabel(w / 2, 90, "Referral Bonus", U * 0.9f);
    if (invitation) {
        addButton(w / 4 - 94, h - 220, "yes.png", [this](eng::Ref* s) { shareCallback(s); });
        addButton(3 * w / 4 - 94, h - 220, "no.png", [this](eng::Ref* s) { noCallback(s); });
        addFontLabel(w / 2, h / 2 + 20,
                     textf("Recommend 'Orblix' to your friends; share on facebook, twitter, g+ "
                           "etc and get free bonus %d %s per referral. Do you want to share ?",
                           data->perReferralBonus, "Coins"),
                     "Arial Bold", U * 1.2f, eng::Size(650, 400), 1);
        javaInvoke::SpeakOut("Refer your friends and get free coins");
        return;
    }
    // The bonus has no other button, so claiming it is the way out of this dialog.
    addButton(w / 2 - 94, h - 220, "ok.png", [this](eng::Ref* s) { credtiBonus(s); });
    // Wrapped within the panel: at this size the line is wider than the box.
    addFontLabel(w / 2, h / 2 - 110,
                 textf("You have got Referral Bonus %d %s !", data->referralBonus, "Coins"),
                 fontName, U, eng::Size(650, 0), 1);
    javaInvoke::SpeakOut("You got referral bonus");
}

void ExitLayer::shareCallback(eng::Ref* sender)
{
    (void)sender;
    gameSound::playEffect("positive");
    const std::string link =
        referralLink(ServerSettings::shareHost(), gameData::getData()->referralKey);
    // A missing host is only logged; the dialog closes either way, so the player is not held in
    // it.
    if (link.empty()) {
        ENG_LOGW(kTag, "no share host is set: the referral link cannot be made");
    } else {
        javaInvoke::showAppSharing("Orblix", link.c_str(), kShareMarket);
    }
    closeDialog();
}

void ExitLayer::credtiBonus(eng::Ref* sender)
{
    (void)sender;
    gameSound::playEffect("positive");
    gameData* data = gameData::getData();
    // Copied first because the record is cleared before the coins are credited. The save inside
    // creditCoins() then stores the new coins and the zero together, and a bonus of 30 cannot be
    // claimed again after a restart.
    const int bonus = data->referralBonus;
    data->referralBonus = 0;
    if (bonus > 0) {
        VideoOffer::creditCoins(bonus); // saves
    } else {
        // With nothing to credit, creditCoins() is skipped, so the cleared bonus has to be saved
        // here.
        data->save();
    }
    // Only the main menu shows the coins and the badge; with another parent, or none, the cast
    // gives null and this step is skipped.
    if (auto* menu = dynamic_cast<OrblixMenu*>(parentLayer)) {
        menu->updateInventory();
        menu->hideReferralBadge();
    }
    closeDialog();
}
