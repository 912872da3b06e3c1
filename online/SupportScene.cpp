// SupportScene: creation, the tabbed frame, screen switching, closing and
// the back key, and the building blocks of its screens.
#include "online/SupportScene.h"

#include "app/Notifications.h"
#include "app/gameSound.h"
#include "engine/Director.h"
#include "engine/World.h"
#include "online/LoginDialog.h"
#include "online/OnlineWidgets.h"

#include <algorithm>

const char* const SupportScene::pref = "leaderboard/";
const char* const SupportScene::fontName = "leaderboard/MyriadPro-Bold.otf";

namespace {
constexpr float kHeaderHeight = 123;
constexpr float kTabWidth = 207, kTabHeight = 104, kTabY = 7;

using eng::notifications;
} // namespace

eng::RefPtr<SupportScene> SupportScene::create()
{
    return eng::createNode<SupportScene>();
}

eng::RefPtr<eng::Scene> SupportScene::scene()
{
    auto scene = eng::Scene::create();
    // init() reads this while create() runs, and an open post dialog leaves it at 1, so it has to
    // be 0 before the frame is made.
    ScreenView = 0;
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

bool SupportScene::init()
{
    if (!initBase()) return false;
    statusLabel = nullptr;
    loadingLabel = nullptr;
    // Set before the frame is built, because the tabs and label buttons take their caption size
    // from it.
    fontSize = U * 0.5f;
    // With ScreenView at 1 the layer stays empty, and openPostDialog fills it through
    // getPostMessageLayer.
    if (ScreenView == 0) getBackGroundLayer(true);
    return true;
}

SupportScene::~SupportScene()
{
    // Nothing may call into this screen once it is gone.
    if (table) {
        // The table and the box were given `this`, and either may outlive the layer while another
        // reference holds it.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    if (messageBox) messageBox->setDelegate(nullptr);
    // Covers a layer that goes away without passing through its close call-back. The world is
    // tested because none may be current by then.
    if (eng::World* world = eng::World::current()) world->notifications().removeAllObservers(this);
}

void SupportScene::getBackGroundLayer(bool flag)
{
    (void)flag;
    screenItems.clear();
    online::addScaleGraphics(*this, 0, 0, W(), H(), std::string(pref) + "bg.png");
    online::addScaleGraphics(*this, 0, 0, W(), kHeaderHeight, std::string(pref) + "header.png");
    pageIndex = 0;

    // 621 is three tabs of 207, which centres the row.
    const float x0 = static_cast<float>((screenWidth - 621) / 2);
    auto tab = [this](float x, void (SupportScene::*cb)(eng::Ref*), const char* text) {
        return online::addTabButton(
            *this, pref, x, kTabY, kTabWidth, kTabHeight,
            [this, cb](eng::Ref* s) { (this->*cb)(s); }, text, fontSize, nullptr);
    };
    feedbackTab = tab(x0, &SupportScene::feedbackCallback, "Feedback");
    forumTab = tab(x0 + kTabWidth, &SupportScene::forumCallback, "Forum");
    closeTab = tab(x0 + 2 * kTabWidth, &SupportScene::closeCallback, "Close");

    // showScreen needs a tab to reset and, on this first call, no earlier screen to hide, hence
    // the -1.
    currentTab = feedbackTab;
    currentScreen = -1;
    // Called before any screen is built, as getListLayer sends a request right away.
    observeReplies();
    // The flag keeps this layer registered once, even if the frame is built again, and tells
    // closeCallback whether there is an observer to remove.
    if (!observingPosts_) {
        observingPosts_ = true;
        notifications().addObserver(
            this, [this](const eng::NotificationCenter::Object& o) { forumMessagePosted(o); },
            notify::kForumPosted);
    }
    showScreen(kFeedback);
}

// Screens are built on their first visit and only hidden afterwards, so coming back to the forum
// shows the rows it was left with and sends no new request. Asking for the screen already shown
// hides its nodes and shows them again.
void SupportScene::showScreen(int id)
{
    if (currentScreen != -1) {
        auto shown = screenItems.find(std::to_string(currentScreen));
        if (shown != screenItems.end()) online::setVisible(shown->second, false);
    }
    currentScreen = id;
    const std::string key = std::to_string(id);
    auto items = screenItems.find(key);
    if (items != screenItems.end()) {
        online::setVisible(items->second, true);
    } else {
        screenItems[key] = id == kFeedback ? getSubmitLayer() : getListLayer(id);
    }

    // The old tab is reset before the new one is lit: when both are the same tab, the reverse
    // order would leave it with the unselected picture.
    online::setTabCurrent(currentTab, pref, false);
    eng::ImageButton* tab = id == kFeedback ? feedbackTab : id == kForum ? forumTab : closeTab;
    online::setTabCurrent(tab, pref, true);
    currentTab = tab;
}

void SupportScene::feedbackCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    showScreen(kFeedback);
}

void SupportScene::featureCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    showScreen(kFeedback);
}

void SupportScene::forumCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    showScreen(kForum);
}

void SupportScene::closeCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    // Observers are removed before popScene, so the screen no longer reacts to replies or posts
    // while it is being taken down.
    stopObservingReplies();
    if (observingPosts_) {
        observingPosts_ = false;
        notifications().removeObserver(this, notify::kForumPosted);
    }
    // No post dialog outlives the screen, so the next screen builds its frame.
    ScreenView = 0;
    eng::Director::getInstance()->popScene();
}

void SupportScene::onKeyPressed(eng::KeyCode key)
{
    // Press and release are split because closing a dialog clears dialogShown between them. With a
    // post dialog open, the press leaves the frame unarmed; the dialog closes itself on the
    // release, and the frame, seeing the same release, stays although dialogShown may already be
    // false.
    if (key == eng::KeyCode::Back || key == eng::KeyCode::Escape) backArmed_ = !dialogShown;
}

void SupportScene::onKeyReleased(eng::KeyCode key)
{
    if (key != eng::KeyCode::Back && key != eng::KeyCode::Escape) return;
    // One press closes one thing: an account dialog on top first.
    if (LoginDialog::closeTopmost(*this)) return;
    // A key that went down while the post dialog was open was that dialog's.
    if (!backArmed_ || dialogShown) return;
    // Cleared first, because the call below may take this layer out of the tree; nothing of it is
    // touched afterwards.
    backArmed_ = false;
    if (isPostDialog_)
        closeDlgCallback(this);
    else if (closeTab)
        closeCallback(this);
}

// The sound is played only for an accepted press, so call-backs must ask once, before any other
// work. closeDlgCallback tests dialogShown itself because it plays a different sound.
bool SupportScene::acceptPress() const
{
    if (dialogShown) return false;
    gameSound::playEffect("positive");
    return true;
}

void SupportScene::setStatus(const std::string& text, eng::Color3B color)
{
    if (!statusLabel) return;
    statusLabel->setVisible(true);
    statusLabel->setString(text);
    statusLabel->setColor(color);
}

eng::ImageButton* SupportScene::addLabelButton(float x, float y,
                                               void (SupportScene::*callback)(eng::Ref*),
                                               const std::string& text, online::ItemList* list)
{
    return online::addLabelButton(
        *this, pref, x, y, [this, callback](eng::Ref* s) { (this->*callback)(s); }, text, fontSize,
        list);
}

eng::EditBox* SupportScene::addEditControlSupport(float x, float y, const std::string& placeholder,
                                                  float size, int maxLength)
{
    auto box = eng::EditBox::create(eng::Size(770, 250), std::string(pref) + "supportedit.png");
    if (!box) return nullptr;
    // x and y go to the box unchanged, as its engine position, unlike the label buttons, whose
    // top-left coordinates go through GraphicsBase.
    box->setPosition(x, y);
    box->setFont(online::kFont, size);
    box->setFontColor(eng::Color3B::white());
    box->setPlaceHolder(placeholder);
    // The hint keeps the full text size here and only the floor can change it: 16 becomes 20, 24
    // stays 24.
    box->setPlaceholderFont(online::kFont, std::max(size, online::kMinTextSize));
    box->setPlaceholderFontColor(online::kPlaceholderColor);
    box->setMaxLength(maxLength);
    box->setReturnType(eng::EditBox::ReturnType::Done);
    box->setInputMode(eng::EditBox::InputMode::Any);
    box->setInputFlag(eng::EditBox::InputFlag::InitialCapsSentence);
    box->setDelegate(this);
    addItem(box);
    return box.get();
}

void SupportScene::editBoxTextChanged(eng::EditBox* box, const std::string& text)
{
    // The box already holds what was typed; setting it again tells no one.
    if (box && box->getText() != text) box->setText(text);
}
