// The dialog for the player's online account. One class builds four
// dialogs, chosen by the builder called after create(): login, password
// recovery, sign-up and the profile with its Modify button.
//
// Who owns it: the screen it is shown over (GraphicsBase::showDialogAtCenter
// makes that screen its parentLayer and holds the dialog as a child). The
// dialog reaches its owner only while it still sits on it (owner()), so a
// reply that arrives after it was removed touches nothing.
//
// How the owner learns the result of a login: the login dialog is opened
// with own replies off (getLoginLayer(false), or showLogin()). The owner
// observes "httpresponse" and handles the "login" reply itself: on
// success it stores the player id and closes the dialog with closeDialog();
// on a failure it posts "updateloginerror" with the message the dialog
// shows. The dialog handles its own replies for "Modify Profile" (the
// profile path) and in the password-recovery, sign-up and profile dialogs.
// Closing a login dialog posts "enabledisbalelead" "1" (the owner shows
// what it hid), and every close posts "enableDisableControls" "1".
//
// Passwords live only in the password boxes: the game keeps none beyond the
// request that needs it, and the stored "pwd" slot is always written empty.
//
// The code is split by concern:
//   LoginDialog.cpp           creation, notifications, widget builders, closing
//   LoginDialog_layouts.cpp   the four dialog builders
//   LoginDialog_actions.cpp   the buttons, the requests and the reply handling
#pragma once

#include "engine/Button.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "host/ReplyEnvelope.h"
#include "ui/GraphicsBase.h"

#include <functional>
#include <string>
#include <vector>

class LoginDialog : public GraphicsBase, public eng::EditBoxDelegate {
public:
    static const char* const pref;     // prefix of every picture: "leaderboard/"
    static const char* const fontName; // the online screens' font constant
    static constexpr const char* kTextFont = "fonts/font.fnt"; // the game's bitmap font

    // Values of mode.
    static constexpr int kLogin = 1;
    static constexpr int kRecover = 2;
    static constexpr int kSignup = 3;
    static constexpr int kLoginForProfile = 4; // "Modify Profile" checks the login first
    static constexpr int kProfile = 5;
    static constexpr int kProfileSent = 6;

    // Sizes of the dialogs' boxes.
    static constexpr int kLoginWidth = 800, kLoginHeight = 1280;
    static constexpr int kSmallWidth = 574, kSmallHeight = 720;

    static eng::RefPtr<LoginDialog> create();
    bool init() override;
    ~LoginDialog() override;

    // A login dialog (own replies off) shown over `owner`; see the owner's
    // part at the top of this file.
    static eng::RefPtr<LoginDialog> showLogin(GraphicsBase& owner);

    // --- builders ---
    void getLoginLayer(bool ownReplies);
    void getForgotPasswordLayer();
    void getSignupLayer();
    // Asks for the profile of `pid`; `verifiedPassword`, when given, is the
    // password the login has just checked, shown until the profile arrives.
    void getEditProfileLayer(const std::string& pid, const std::string& verifiedPassword = {});

    // --- buttons ---
    void loginCallback(eng::Ref* sender); // the action button of every dialog
    void editprofileCallback(eng::Ref* sender);
    void signupCallback(eng::Ref* sender);
    void forgotPwdCallback(eng::Ref* sender);
    void closeCallback(eng::Ref* sender); // "Close": plays "negative", then closeDialog()
    // For the owner's back key: closes the account dialog drawn on top of
    // `owner`, as its Close does; false when none is open.
    static bool closeTopmost(GraphicsBase& owner);
    // Closes the dialog: posts what closing posts, stops listening, clears
    // the owner's dialog flag (unless another of its dialogs stays open) and
    // removes the dialog. Safe to call twice.
    void closeDialog();

    // --- requests (each sent through the host bridge) ---
    static void isValid(const std::string& user, const std::string& password);
    static void recoverPwd(const std::string& email);
    static void createAccount(const std::string& name, const std::string& user,
                              const std::string& email, const std::string& password, int type);
    static void getProfile(const std::string& pid);
    static void updateProfile(const std::string& pid, const std::string& name,
                              const std::string& email, const std::string& password,
                              const std::string& city, const std::string& country);

    // --- notifications ---
    void requestResponse(const eng::NotificationCenter::Object& envelope);
    void updaeLoginError(const eng::NotificationCenter::Object& message);
    void enableDisable(const eng::NotificationCenter::Object& flag);

    // --- widget builders ---
    enum class BoxKind { Words, Plain, Email, Password };
    eng::EditBox* addEditControl(float x, float y, const std::string& placeholder, float size,
                                 int maxLength, BoxKind kind = BoxKind::Words);
    eng::ImageButton* addLabelButton(float x, float y, eng::ImageButton::Callback callback,
                                     const std::string& text, int tag,
                                     std::vector<eng::Label*>* list = nullptr);

    // The screen this dialog sits on, or nullptr once it has been removed.
    GraphicsBase* owner() const;

    int getMode() const { return mode; }
    bool isListening() const { return listening; }
    bool hasOwnReplies() const { return ownReplies; }
    const std::string& getPlayerId() const { return playerId; }
    eng::Label* getStatusLabel() const { return statusLabel; }

    const char* typeName() const override { return "LoginDialog"; }

    LoginDialog() = default;

private:
    // Common parts.
    void beginSmallDialog(const std::string& info, float infoY);
    eng::Label* addTextLabel(float x, float y, const std::string& text, float size, eng::Size box,
                             eng::Color3B color);
    eng::Label* addStatusLabel(float x, float y, float size, eng::Size box);
    void showStatus(const std::string& text, eng::Color3B color);
    void listen();
    void stopListening();
    void setOwnerBackground(bool on);
    void openOverOwner(const eng::RefPtr<LoginDialog>& dialog);
    // Sign-up and password recovery: a new dialog over the owner, this one
    // no longer listening.
    void openNested(const std::function<void(LoginDialog&)>& build);
    static std::string boxText(const eng::EditBox* box);

    // Reply branches.
    void loginReply(const ServerReply& reply);
    void profileReply(const ServerReply& reply);

    // --- fields, in this order ---
    std::vector<eng::RefPtr<eng::EditBox>> hiddenBoxes; // the login dialog's two boxes
    eng::EditBox* userBox = nullptr;                    // user name, or e-mail when recovering
    eng::EditBox* passwordBox = nullptr;
    eng::EditBox* emailBox = nullptr;
    eng::EditBox* nameBox = nullptr;
    eng::EditBox* cityBox = nullptr;
    eng::EditBox* countryBox = nullptr;
    int mode = 0;
    bool listening = false;
    bool ownReplies = false;
    eng::Label* statusLabel = nullptr;
    std::string playerId;
    bool profileLoaded = false; // Modify waits for the profile it would overwrite
    bool profileAsked = false;  // a profile request is out and not yet answered
    bool closed = false;
    eng::RefPtr<eng::TouchListener> modalListener_;
};
