// The dialog's buttons, the account requests it sends and the handling of
// the replies it owns.
//   loginCallback        the action button of every dialog (by its tag)
//   editprofileCallback  "Modify Profile": checks the login, then opens the profile
//   signup/forgotPwd     open the sign-up and password-recovery dialogs
//   requests             login, password reset, account, profile, profile update
//   requestResponse      the reply branches, by command
#include "online/LoginDialog.h"

#include "app/Notifications.h"
#include "app/ReplyBody.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/World.h"
#include "host/JSONX.h"
#include "host/base64.h"
#include "host/javaInvoke.h"
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"

namespace {

constexpr eng::Color3B kGreen = eng::Color3B::green();

using eng::notifications;

// Encodes by length and not up to a terminator, so the whole string is covered. Text "abc" becomes
// "YWJj".
std::string b64(const std::string& text)
{
    return base64::base64_encode(reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<unsigned int>(text.size()));
}

} // namespace

// --- buttons ---

void LoginDialog::loginCallback(eng::Ref* sender)
{
    gameSound::playEffect("positive");
    if (!owner()) return;
    showStatus("", statusLabel ? statusLabel->getColor() : eng::Color3B::red());
    const auto* button = dynamic_cast<eng::Node*>(sender);
    const int tag = button ? button->getTag() : 0;
    if (tag == kProfile && !profileLoaded) {
        // Modify would overwrite the account with boxes that were never
        // filled. A request that failed is asked again.
        if (!profileAsked) {
            listen();
            getProfile(playerId);
            profileAsked = true;
        }
        showStatus("Wait until the profile has loaded", eng::Color3B::red());
        return;
    }
    if (ownReplies) listen();
    mode = tag;
    switch (mode) {
    case kLogin:
        if (!boxText(userBox).empty() && !boxText(passwordBox).empty())
            isValid(boxText(userBox), boxText(passwordBox));
        else
            showStatus("Enter valid username and password", eng::Color3B::red());
        break;
    case kRecover:
        if (!boxText(userBox).empty())
            recoverPwd(boxText(userBox));
        else
            showStatus("Enter valid emailid", eng::Color3B::red());
        break;
    case kSignup:
        if (!boxText(userBox).empty() && !boxText(passwordBox).empty())
            createAccount(boxText(nameBox), boxText(userBox), boxText(emailBox),
                          boxText(passwordBox), 1);
        else
            showStatus("Enter valid username and password", eng::Color3B::red());
        break;
    case kProfile:
        if (boxText(passwordBox).empty() || boxText(emailBox).empty()) {
            // An empty password or e-mail address would blank the account.
            showStatus("Enter password and emailid", eng::Color3B::red());
            break;
        }
        mode = kProfileSent;
        updateProfile(playerId, boxText(nameBox), boxText(emailBox), boxText(passwordBox),
                      boxText(cityBox), boxText(countryBox));
        break;
    default:
        break;
    }
}

// First step of "Modify Profile": sends the same login request as the login button, but under
// kLoginForProfile. That mode makes loginReply() open the profile instead of storing the login and
// closing.
void LoginDialog::editprofileCallback(eng::Ref* sender)
{
    (void)sender;
    gameSound::playEffect("positive");
    if (!owner()) return;
    if (boxText(userBox).empty() || boxText(passwordBox).empty()) {
        showStatus("Enter valid username and password", eng::Color3B::red());
        return;
    }
    showStatus("", statusLabel->getColor());
    // Listens whatever ownReplies says, because this login reply belongs to the dialog even when
    // ordinary logins are left to the owner.
    listen();
    mode = kLoginForProfile;
    // The leaderboard leaves this login reply to the dialog.
    setOwnerBackground(true);
    isValid(boxText(userBox), boxText(passwordBox));
}

void LoginDialog::signupCallback(eng::Ref* sender)
{
    (void)sender;
    openNested([](LoginDialog& d) { d.getSignupLayer(); });
}

void LoginDialog::forgotPwdCallback(eng::Ref* sender)
{
    (void)sender;
    openNested([](LoginDialog& d) { d.getForgotPasswordLayer(); });
}

// This dialog stays on the owner beneath the new one. It stops listening first, because both would
// otherwise receive the same reply notifications.
void LoginDialog::openNested(const std::function<void(LoginDialog&)>& build)
{
    gameSound::playEffect("positive");
    if (!owner()) return;
    stopListening();
    if (eng::RefPtr<LoginDialog> dialog = create()) {
        build(*dialog);
        openOverOwner(dialog);
    }
}

// --- requests ---

void LoginDialog::isValid(const std::string& user, const std::string& password)
{
    // The encoded texts are held in locals so that the pointers given to add() stay valid until
    // getJSON() has run.
    const std::string uid = b64(user), pass = b64(password);
    JSONX body;
    body.add("uid", uid.c_str());
    body.add("pass", pass.c_str());
    javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", body.getJSON());
}

void LoginDialog::recoverPwd(const std::string& email)
{
    const std::string mail = b64(email);
    JSONX body;
    body.add("email", mail.c_str());
    javaInvoke::executeHTTPRequest("pwdreset", "/users.svc/Rest/password", body.getJSON());
}

// The user name, e-mail and password are encoded, while the name goes as typed and the type as a
// number.
void LoginDialog::createAccount(const std::string& name, const std::string& user,
                                const std::string& email, const std::string& password, int type)
{
    const std::string mail = b64(email), uid = b64(user), pass = b64(password);
    JSONX body;
    body.add("name", name.c_str());
    body.add("email", mail.c_str());
    body.add("uid", uid.c_str());
    body.add("pass", pass.c_str());
    body.addInt("type", type);
    javaInvoke::executeHTTPRequest("account", "/users.svc/Rest/account", body.getJSON());
}

void LoginDialog::getProfile(const std::string& pid)
{
    JSONX body;
    body.add("pid", pid.c_str());
    javaInvoke::executeHTTPRequest("profile", "/users.svc/Rest/profile", body.getJSON());
}

// Sends the complete set of fields, not just the changed ones, which is why loginCallback() waits
// for the loaded profile. E-mail and password are encoded, the rest is sent as it is;
// profileReply() decodes the same two.
void LoginDialog::updateProfile(const std::string& pid, const std::string& name,
                                const std::string& email, const std::string& password,
                                const std::string& city, const std::string& country)
{
    const std::string mail = b64(email), pass = b64(password);
    JSONX body;
    body.add("name", name.c_str());
    body.add("email", mail.c_str());
    body.add("pid", pid.c_str());
    body.add("pass", pass.c_str());
    body.add("city", city.c_str());
    body.add("cont", country.c_str());
    javaInvoke::executeHTTPRequest("updateprofile", "/users.svc/Rest/updateprofile",
                                   body.getJSON());
}

// --- replies ---

void LoginDialog::requestResponse(const eng::NotificationCenter::Object& envelope)
{
    // A reply that arrives after the dialog left its owner touches nothing.
    if (!envelope || !listening || !owner()) return;
    const eng::RefPtr<LoginDialog> keep(this); // a branch may close the dialog
    const ServerReply reply = ServerReply::fromEnvelope(*envelope);
    if (reply.command == "login") {
        loginReply(reply);
    } else if (reply.command == "pwdreset") {
        if (reply.succeeded())
            showStatus("Password has been send to the registered email id", kGreen);
        else
            showStatus("Error! while retrieving password, please check that email id is correct",
                       eng::Color3B::red());
    } else if (reply.command == "account") {
        if (reply.succeeded())
            showStatus("Account created successfully!", kGreen);
        else
            showStatus("Error - " + online::plainText(reply.error, 120), eng::Color3B::red());
    } else if (reply.command == "profile") {
        profileReply(reply);
    } else if (reply.command == "updateprofile") {
        if (reply.succeeded())
            showStatus("Updated successfully!", kGreen);
        else
            showStatus("Error - updating profile", eng::Color3B::red());
    }
}

// Handles a login check for both modes: kLogin stores the player and closes, while
// kLoginForProfile goes on to the profile dialog.
void LoginDialog::loginReply(const ServerReply& reply)
{
    const ReplyBody body(reply.data);
    const std::string pid = online::plainText(body.text("pid"), 64);
    // All three conditions must hold, and "yes" is compared exactly. A successful reply with "yes"
    // but an empty pid therefore shows the wrong name or password message.
    const bool valid = reply.succeeded() && body.text("valid") == "yes" && !pid.empty();
    if (!valid) {
        if (!reply.succeeded())
            showStatus("Error! while aurhentication, please re-try after some time",
                       eng::Color3B::red());
        else
            showStatus("User name or Password incorrect!", eng::Color3B::red());
        // In this mode the dialog also gives up listening, so another "Modify Profile" press
        // registers it again.
        if (mode == kLoginForProfile) {
            // Later login replies belong to the leaderboard again.
            stopListening();
            setOwnerBackground(false);
        }
        return;
    }
    playerId = pid;
    if (mode == kLogin) {
        gameData* data = gameData::getData();
        data->uid = boxText(userBox);
        // The password slot is emptied before save(), so the typed password does not get into the
        // stored data.
        data->pwd.clear();
        data->pid = pid;
        data->save();
        showStatus("User Verified Successfully!", kGreen);
        // Posted after save(), so that observers find the new pid already in gameData.
        notifications().postNotification(notify::kUserLoggedIn, std::string("1"));
        // Must come last: it takes the dialog off its owner, and only the reference held in
        // requestResponse() keeps the object alive until the return.
        closeDialog();
        return;
    }
    // Listening and background mode end before the profile dialog opens, so this dialog does not
    // also react to the replies meant for the new one.
    stopListening();
    setOwnerBackground(false);
    if (eng::RefPtr<LoginDialog> profile = create()) {
        // The verified password is passed on from the box, as the dialog keeps no other copy of
        // it.
        profile->getEditProfileLayer(pid, boxText(passwordBox));
        openOverOwner(profile);
    }
}

void LoginDialog::profileReply(const ServerReply& reply)
{
    stopListening();
    profileAsked = false;
    if (!reply.succeeded()) {
        showStatus("Error! while retrieving info", eng::Color3B::red());
        return;
    }
    const ReplyBody body(reply.data);
    OnlineText::fill(nameBox, body.text("name"));
    OnlineText::fill(cityBox, body.text("city"));
    OnlineText::fill(countryBox, body.text("cont"));
    OnlineText::fill(emailBox, base64::base64_decode(body.text("email")));
    // A server that does not hand passwords out sends "pass" empty: the box
    // keeps the password the login has just verified, if any.
    const std::string pass = base64::base64_decode(body.text("pass"));
    if (!pass.empty()) OnlineText::fill(passwordBox, pass);
    profileLoaded = true;
    showStatus("", kGreen);
}
