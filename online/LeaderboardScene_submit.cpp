// The submission screen (tab "Submit"): the display name, city and country
// shown on the lists, Login/Logout, Sync Profile, Post, Backup and Restore,
// and the replies to the login and profile requests made from it.
#include "online/LeaderboardScene.h"

#include "app/Notifications.h"
#include "app/ReplyBody.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/World.h"
#include "online/LoginDialog.h"
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"

#include <cstdlib>

namespace {

constexpr eng::Color3B kGreen = eng::Color3B::green();
// Used for the edit boxes and again in profileReply, so typed and fetched values are held to the
// same lengths.
constexpr size_t kNameChars = 20, kPlaceChars = 16;

using eng::notifications;

std::string picture(const char* name)
{
    return std::string(LeaderboardScene::pref) + name;
}

} // namespace

// Builds the tab and returns references to its nodes, so the caller can handle them as one group.
// The board picture is left out of that list. The widgets that later callbacks and replies change
// are also kept in members.
std::vector<eng::RefPtr<eng::Node>> LeaderboardScene::getSubmitLayer()
{
    std::vector<eng::RefPtr<eng::Node>> items;
    // The builders return null when a widget could not be made; such a widget is skipped, so the
    // list holds no null entries.
    const auto keep = [&items](eng::Node* node) {
        if (node) items.push_back(eng::RefPtr<eng::Node>(node));
    };
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    const gameData* data = gameData::getData();
    // The board stays under every tab.
    addScaleGraphics(W / 2 - 450, 123, 900, H - 125, picture("board.png"));

    eng::RefPtr<eng::Label> prompt = eng::Label::createWithSystemFont(
        "Enter leaderboard display info or get it from your profile", kTextFont, fontSize,
        eng::Size(500, 250), 1, 1);
    if (prompt) {
        prompt->setColor(online::kHeadingColor);
        // Centred 180 from the top, it has 37 above it inside the board's frame.
        online::fitInside(prompt.get(), eng::Size(500, 74));
        addLabel(W / 2 - 100, 180, prompt);
        keep(prompt.get());
    }

    // Button and label are separate nodes: addLabelButton puts the label into items, and keep adds
    // the button.
    loginButton = addLabelButton(
        W / 2 + 185, 140, [this](eng::Ref* s) { loginCallback(s); },
        data->pid.empty() ? "Login" : "Logout", 0, &items);
    loginLabel = lastButtonLabel;
    keep(loginButton);
    keep(addLabelButton(
        W / 2 + 185, 240, [this](eng::Ref* s) { syncCallback(s); }, "Sync Profile", 0, &items));

    myScoreLabel = addLabel1(W / 2 - 230, 420, "My Score:     " + scoreText, kTextFont, fontSize);
    if (myScoreLabel) myScoreLabel->setColor(online::kTextColor);
    fitMyScore();
    keep(myScoreLabel);

    // One row of the form. box points at the scene's own member, so the loop below can fill
    // nameBox, cityBox and countryBox in turn.
    struct Field {
        const char* caption;
        float y;
        const char* placeholder;
        int maxLength;
        eng::EditBox** box;
    };
    const Field fields[] = {
        {"Name:", 520, "Enter name", static_cast<int>(kNameChars), &nameBox},
        {"City:", 627, "Enter City", static_cast<int>(kPlaceChars), &cityBox},
        {"Country:", 734, "Enter Country", static_cast<int>(kPlaceChars), &countryBox},
    };
    // The caption takes a position from the top and the edit box one from the bottom, hence H -
    // f.y. With a height of 1920, the name row's 520 becomes 1400 for the box.
    for (const Field& f : fields) {
        eng::Label* caption = addLabel1(W / 2 - 300, f.y, f.caption, kTextFont, fontSize);
        if (caption) caption->setColor(online::kTextColor);
        keep(caption);
        *f.box = addEditControl(W / 2 + 70, H - f.y, f.placeholder, fontSize, f.maxLength);
        keep(*f.box);
    }

    const float x0 = static_cast<float>((screenWidth - 700) / 2), y = H - 255;
    postButton = addLabelButton(
        x0, y, [this](eng::Ref* s) { submitCallback(s); }, "Post Score", 0, &items);
    keep(postButton);
    backupButton = addLabelButton(
        x0 + 175, y, [this](eng::Ref* s) { backupCallback(s); }, "Backup Score", 0, &items);
    keep(backupButton);
    keep(addLabelButton(
        x0 + 350, y, [this](eng::Ref* s) { restoreCallback(s); }, "Restore Score", 0, &items));
    keep(addLabelButton(
        x0 + 525, y, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0, &items));

    // Made by hand because addLabel1 passes no size, and this text needs an area 700 wide to be
    // centred in.
    eng::RefPtr<eng::Label> status =
        eng::Label::createWithSystemFont("", kTextFont, fontSize, eng::Size(700, 0), 1, 0);
    statusLabel = status.get();
    if (status) {
        status->setColor(kGreen);
        addLabel(W / 2, H - 305, status);
        keep(statusLabel);
    }

    // Posting and backing up both send the device id, so the buttons wait for one. This must come
    // after the buttons are made; devKeyReply enables them once an id has been stored.
    if (data->devid.empty()) {
        if (postButton) postButton->setEnabled(false);
        if (backupButton) backupButton->setEnabled(false);
        getDevKey(gameData::gameName);
    }
    OnlineText::fill(nameBox, data->name);
    OnlineText::fill(cityBox, data->city);
    OnlineText::fill(countryBox, data->country);
    return items;
}

void LeaderboardScene::openLoginDialog(int action)
{
    // "0" is posted as the dialog opens, and loginReply posts "1" after a successful login.
    notifications().postNotification(notify::kEnableLeaderboard, std::string("0"));
    // Remembers what the player wanted, so loginReply can carry on with it.
    pendingAction = action;
    eng::RefPtr<LoginDialog> dialog = LoginDialog::showLogin(*this);
    // A weak pointer: the scene does not keep the dialog alive, and loginReply has to check that
    // it still exists.
    loginDialog = eng::WeakPtr<LoginDialog>(dialog.get());
}

void LeaderboardScene::loginCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    gameData* data = gameData::getData();
    // With a player id the button logs out: the id is cleared and saved at once, while name, city
    // and country stay. Otherwise it opens the dialog, and a successful login goes on to fetch the
    // profile.
    if (!data->pid.empty()) {
        data->pid.clear();
        data->save();
        if (loginLabel) loginLabel->setString("Login");
        return;
    }
    openLoginDialog(kSyncProfile);
}

void LeaderboardScene::syncCallback(eng::Ref* sender)
{
    (void)sender;
    actForPlayer(kSyncProfile);
}

void LeaderboardScene::submitCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    gameData* data = gameData::getData();
    // The typed values are taken over and saved before sending, so they are kept even if the
    // request fails.
    if (nameBox) data->name = nameBox->getText();
    if (cityBox) data->city = cityBox->getText();
    if (countryBox) data->country = countryBox->getText();
    data->save();
    // The total of the moment the leaderboard was opened.
    const double total = std::strtod(scoreText.c_str(), nullptr);
    // Despite the button's caption this sends a "backup" request, so the answer arrives in the
    // backup branch of scoreReply. The request score comes from scoreText, while the payload
    // carries the present total.
    backupdata(gameData::gameName, data->devid, data->name, data->city, data->country, total,
               getBackupData());
}

void LeaderboardScene::backupCallback(eng::Ref* sender)
{
    (void)sender;
    actForPlayer(kBackupScore);
}

void LeaderboardScene::restoreCallback(eng::Ref* sender)
{
    (void)sender;
    actForPlayer(kRestoreScore);
}

// Common path of Sync, Backup and Restore. With a player id the action runs at once; without one
// the dialog opens, and loginReply runs the same action after the login.
void LeaderboardScene::actForPlayer(int action)
{
    if (dialogShown) return;
    gameSound::playEffect("positive");
    showStatus("", kGreen);
    if (gameData::getData()->pid.empty())
        openLoginDialog(action);
    else
        runAction(action);
}

// Reached from actForPlayer and from loginReply, in both cases with a player id already stored,
// which the profile and restore requests depend on.
void LeaderboardScene::runAction(int action)
{
    const std::string& pid = gameData::getData()->pid;
    switch (action) {
    case kSyncProfile:
        showStatus("", kGreen);
        LoginDialog::getProfile(pid);
        break;
    case kRestoreScore:
        restoreScore(gameData::gameName, pid);
        break;
    case kBackupScore:
        uploadScore();
        break;
    case kStoreLogin:
        if (loginButton) loginButton->setTag(1);
        coinStoreLoggedIn();
        break;
    // The store also puts its cash-in and cash-out values into pendingAction; they have no case
    // here, so they start nothing.
    default:
        break;
    }
}

// --- replies ---

void LeaderboardScene::profileReply(const ServerReply& reply)
{
    // The hidden instance leaves the stored profile alone.
    if (backgroundMode) return;
    if (!reply.succeeded()) {
        showStatus("Error! while retrieving profile", eng::Color3B::red());
        return;
    }
    const ReplyBody body(reply.data);
    gameData* data = gameData::getData();
    // The fetched profile replaces the stored values and, below, whatever stands in the boxes,
    // including text not yet posted.
    data->city = online::plainText(body.text("city"), kPlaceChars);
    data->country = online::plainText(body.text("cont"), kPlaceChars);
    data->name = online::plainText(body.text("name"), kNameChars);
    data->save();
    OnlineText::fill(nameBox, data->name);
    OnlineText::fill(cityBox, data->city);
    OnlineText::fill(countryBox, data->country);
    showStatus("Successfully fetched profile data!", kGreen);
}

void LeaderboardScene::loginReply(const ServerReply& reply)
{
    gameData* data = gameData::getData();
    if (!reply.succeeded()) {
        // A failed request clears uid but leaves pid, so a player id stored earlier survives it.
        data->uid.clear();
        data->save();
        if (!backgroundMode) {
            if (statusLabel) OnlineText::fit(statusLabel, "Error! while authentication");
            notifications().postNotification(notify::kLoginError,
                                             std::string("error! try again after some time"));
        }
        return;
    }
    const ReplyBody body(reply.data);
    const std::string pid = online::plainText(body.text("pid"), 64);
    // Both are required: the answer "yes" and a player id that is not empty. Otherwise nothing is
    // stored, and the dialog is not closed here, so another try is possible.
    if (body.text("valid") != "yes" || pid.empty()) {
        notifications().postNotification(notify::kLoginError,
                                         std::string("username or password incorrect!"));
        return;
    }
    // Stored before the pending action runs, because runAction reads the player id from the game
    // data.
    data->pid = pid;
    data->save();
    if (backgroundMode) return;
    if (loginLabel) loginLabel->setString("Logout");
    notifications().postNotification(notify::kEnableLeaderboard, std::string("1"));
    // The dialog may already be gone, in which case the weak pointer gives null. It is closed
    // before the action starts.
    if (LoginDialog* dialog = loginDialog.get()) dialog->closeDialog();
    loginDialog = eng::WeakPtr<LoginDialog>();
    runAction(pendingAction); // it keeps its value afterwards
}
