// Creation, the notifications the dialog always observes, the widget
// builders and closing.
#include "online/LoginDialog.h"

#include "app/Notifications.h"
#include "app/gameSound.h"
#include "engine/World.h"
#include "online/LeaderboardScene.h"
#include "online/OnlineEditBox.h"
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"

#include <cmath>

// Being a plain char pointer, it has to be wrapped in std::string before a file name is added.
// With "editbox1.png" it gives "leaderboard/editbox1.png".
const char* const LoginDialog::pref = "leaderboard/";
const char* const LoginDialog::fontName = "leaderboard/MyriadPro-Bold.otf";

namespace {

using eng::notifications;

} // namespace

eng::RefPtr<LoginDialog> LoginDialog::create()
{
    return eng::createNode<LoginDialog>();
}

// Registers the two observers that stay for the dialog's whole life, unlike the reply observer,
// which listen() and stopListening() switch on and off. If initBase() fails, nothing has been
// registered.
bool LoginDialog::init()
{
    if (!initBase()) return false;
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { updaeLoginError(o); },
        notify::kLoginError);
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { enableDisable(o); },
        notify::kEnableControls);
    // Modal: the dialog's own buttons and boxes are asked first; every other
    // touch (and the wheel) stops here instead of reaching the screen under it.
    modalListener_ = eng::TouchListener::create();
    modalListener_->swallowTouches = true;
    modalListener_->blocksScrolls = true;
    modalListener_->onTouchBegan = [](eng::Touch*) { return true; };
    addTouchListener(modalListener_);
    return true;
}

// The observers' lambdas hold a bare this, so they must be gone before the object is. The
// notification centre is only touched while a World exists.
LoginDialog::~LoginDialog()
{
    if (eng::World::current()) notifications().removeAllObservers(this);
}

// The contents are built before the dialog joins the owner. The false argument leaves the login
// reply to the owner, which may keep the returned reference to close the dialog later.
eng::RefPtr<LoginDialog> LoginDialog::showLogin(GraphicsBase& owner)
{
    eng::RefPtr<LoginDialog> dialog = create();
    if (!dialog) return nullptr;
    dialog->getLoginLayer(false);
    owner.showDialogAtCenter(dialog);
    return dialog;
}

// The stored pointer is only compared with getParent(), not followed, so the test works even if
// the screen has been destroyed. The closed flag covers the moment in closeDialog() before the
// dialog leaves the tree.
GraphicsBase* LoginDialog::owner() const
{
    // parentLayer is a plain pointer; the dialog's parent in the tree is the
    // proof that the owner is still there and still holds the dialog.
    if (closed || !parentLayer || getParent() != parentLayer) return nullptr;
    return parentLayer;
}

// Shows a failure text posted from outside the dialog. The label keeps its current colour, unlike
// with showStatus(), and a message without text is ignored.
void LoginDialog::updaeLoginError(const eng::NotificationCenter::Object& message)
{
    if (statusLabel && message) OnlineText::fit(statusLabel, online::plainText(*message, 200));
}

// Only the exact text "0" hides the boxes; "1", other text or a missing object shows them. A
// dialog with an empty hiddenBoxes list is unaffected.
void LoginDialog::enableDisable(const eng::NotificationCenter::Object& flag)
{
    const bool show = !flag || *flag != "0";
    for (const auto& box : hiddenBoxes)
        box->setVisible(show);
}

void LoginDialog::listen()
{
    listening = true;
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { requestResponse(o); },
        notify::kHttpResponse);
}

// Does nothing when the dialog is not listening, so reply branches and closeDialog() can both call
// it. Only the reply observer goes; the two from init() stay.
void LoginDialog::stopListening()
{
    if (!listening) return;
    listening = false;
    notifications().removeObserver(this, notify::kHttpResponse);
}

// Has an effect only when the owner is a LeaderboardScene. With another kind of screen, or no
// owner, the cast gives null and the call is skipped.
void LoginDialog::setOwnerBackground(bool on)
{
    if (auto* board = dynamic_cast<LeaderboardScene*>(owner())) board->setBackgroundMode(on);
}

// The "0" hides the boxes of a login dialog underneath; the "1" posted when a dialog closes brings
// them back. Nothing is posted when there is no owner or no dialog, as no close would then follow
// to undo it.
void LoginDialog::openOverOwner(const eng::RefPtr<LoginDialog>& dialog)
{
    GraphicsBase* screen = owner();
    if (!screen || !dialog) return;
    notifications().postNotification(notify::kEnableControls, std::string("0"));
    screen->showDialogAtCenter(dialog);
}

void LoginDialog::closeCallback(eng::Ref* sender)
{
    (void)sender;
    gameSound::playEffect("negative");
    closeDialog();
}

// Walks the children from last to first, so the latest dialog in the list is found before those
// under it. It goes through closeCallback() so that the back key also plays the sound.
bool LoginDialog::closeTopmost(GraphicsBase& owner)
{
    const auto& children = owner.getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* dialog = dynamic_cast<LoginDialog*>(it->get());
        if (!dialog || dialog->closed || dialog->owner() != &owner) continue;
        dialog->closeCallback(dialog);
        // Closing changes the child list being walked, so the loop must end here and not advance
        // the iterator.
        return true;
    }
    return false;
}

void LoginDialog::closeDialog()
{
    if (closed) return;
    const eng::RefPtr<LoginDialog> keep(this); // the owner may hold the last reference
    // This must run before closed is set, because owner() returns null from then on and the
    // leaderboard would stay in background mode.
    if (mode == kLoginForProfile) setOwnerBackground(false);
    if (mode == kLogin || mode == kLoginForProfile)
        notifications().postNotification(notify::kEnableLeaderboard, std::string("1"));
    notifications().postNotification(notify::kEnableControls, std::string("1"));
    stopListening();
    // The owner is fetched while owner() can still answer; after the next line it would be null
    // and dialogShown would not be updated.
    GraphicsBase* screen = owner();
    closed = true;
    // If a sign-up dialog closes while the login dialog still lies under it, the flag stays true;
    // it turns false with the last dialog.
    if (screen) screen->dialogShown = screen->hasDialogBesides(this);
    removeFromParent();
}

// --- widget builders ---

std::string LoginDialog::boxText(const eng::EditBox* box)
{
    return box ? box->getText() : std::string();
}

// The size argument is ignored: the font size is half of U, rounded down. The kind decides the
// input flags, and a caller that gives none gets the Words behaviour.
eng::EditBox* LoginDialog::addEditControl(float x, float y, const std::string& placeholder,
                                          float size, int maxLength, BoxKind kind)
{
    (void)size;
    eng::RefPtr<eng::EditBox> box =
        OnlineEditBox::make(eng::Size(375, 55), std::string(pref) + "editbox1.png", eng::Vec2(x, y),
                            placeholder, std::floor(U * 0.5f), maxLength, this);
    if (!box) return nullptr;
    // Names read best capitalised; account fields must reach the server as typed.
    switch (kind) {
    case BoxKind::Words:
        box->setInputFlag(eng::EditBox::InputFlag::InitialCapsSentence);
        break;
    case BoxKind::Plain:
        box->setInputFlag(eng::EditBox::InputFlag::Sensitive);
        break;
    case BoxKind::Email:
        box->setInputMode(eng::EditBox::InputMode::EmailAddress);
        box->setInputFlag(eng::EditBox::InputFlag::Sensitive);
        break;
    case BoxKind::Password:
        box->setInputFlag(eng::EditBox::InputFlag::Password);
        break;
    }
    addChild(box, zCounter++);
    return box.get();
}

eng::ImageButton* LoginDialog::addLabelButton(float x, float y, eng::ImageButton::Callback callback,
                                              const std::string& text, int tag,
                                              std::vector<eng::Label*>* list)
{
    (void)tag; // callers set the tag on the button
    const std::string focus = std::string(pref) + "buttonfocus4.png";
    eng::ImageButton* button =
        addButton(x, y, std::string(pref) + "button4.png", focus, focus, std::move(callback));
    eng::Label* label =
        addTextLabel(x + 75, y + 34, text, U * 0.5f, eng::Size(150, 69), online::kTextColor);
    if (label) label->setAlignment(1, 1);
    if (list && label) list->push_back(label);
    return button;
}

// Returns a borrowed pointer to the label that addLabel() received, or null when the label could
// not be made.
eng::Label* LoginDialog::addTextLabel(float x, float y, const std::string& text, float size,
                                      eng::Size box, eng::Color3B color)
{
    eng::RefPtr<eng::Label> label =
        eng::Label::createWithSystemFont(text, kTextFont, size, box, 1, 0);
    if (!label) return nullptr;
    label->setColor(color);
    addLabel(x, y, label);
    return label.get();
}

// Remembers the label as the target of showStatus() and updaeLoginError(). It starts empty, and a
// second call redirects later messages to the new label.
eng::Label* LoginDialog::addStatusLabel(float x, float y, float size, eng::Size box)
{
    statusLabel = addTextLabel(x, y, "", size, box, eng::Color3B::red());
    return statusLabel;
}

// Does nothing until a status label exists, so callers need no check of their own. The text is set
// through OnlineText::fit, as in updaeLoginError().
void LoginDialog::showStatus(const std::string& text, eng::Color3B color)
{
    if (!statusLabel) return;
    statusLabel->setColor(color);
    OnlineText::fit(statusLabel, text);
}
