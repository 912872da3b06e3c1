// SupportScene: the Feedback screen and sending a message to the support
// team (message type 2).
#include "online/SupportScene.h"

#include "app/gameData.h"

namespace {
constexpr int kFeedbackType = 2;
}

// showScreen calls this on the first visit only and keeps the returned nodes to hide and show them
// later.
online::ItemList SupportScene::getSubmitLayer()
{
    online::ItemList items;
    const std::string p = pref;
    items.push_back(eng::RefPtr<eng::Node>(
        online::addScaleGraphics(*this, W() / 2 - 450, 123, 900, H() - 125, p + "board.png")));
    items.push_back(eng::RefPtr<eng::Node>(online::addBoxLabel(
        *this, W() / 2, 180, "Post game feedback, new feature request to support team", U * 0.6f,
        eng::Size(600, 150), 1, 1, online::kHeadingColor)));
    messageBox =
        addEditControlSupport(W() / 2, H() - 480, "Tap to enter message", U * 0.5f, kFeedbackChars);
    // May be a null entry when the box could not be made; online::setVisible skips those.
    items.push_back(eng::RefPtr<eng::Node>(messageBox));
    // The status line stays on screen under the Forum tab too.
    statusLabel =
        online::addTextLabel(*this, W() / 2 - 150, 660, "",
                             static_cast<float>(static_cast<int>(U * 0.5f)), eng::Color3B::red());
    addLabelButton(W() / 2 + 200, 730, &SupportScene::sendMessageCallback, "Send", &items);
    return items;
}

void SupportScene::sendMessageCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    // Without a player id nothing is sent yet: kSendFeedback records what the login should lead
    // to, and the typed text stays in the box.
    if (gameData::getData()->pid.empty()) {
        openLoginDialog(kSendFeedback);
        return;
    }
    sendFeedback();
}

void SupportScene::sendFeedback()
{
    // Wipes the result of an earlier try, handing back the label's own colour because setStatus
    // sets one too. It comes before the empty-text test, so Send on an empty box still clears the
    // line.
    setStatus("", statusLabel ? statusLabel->getColor() : eng::Color3B::red());
    if (!messageBox || messageBox->getText().empty()) return;
    createMessage(gameData::supportID, gameData::getData()->pid, kFeedbackType, 0,
                  messageBox->getText());
}
