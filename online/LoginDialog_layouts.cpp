// The four dialog builders: login, password recovery, sign-up and profile.
// Pictures, buttons and labels take top-left positions in the dialog's box;
// edit boxes take engine positions (origin at the box's bottom-left corner,
// the position being the edit box's centre).
#include "online/LoginDialog.h"
#include "online/OnlineWidgets.h"

#include "engine/World.h"

namespace {

// Every picture name in these builders is given without the folder, which comes from
// LoginDialog::pref.
std::string picture(const char* name)
{
    return std::string(LoginDialog::pref) + name;
}

} // namespace

void LoginDialog::beginSmallDialog(const std::string& info, float infoY)
{
    initBase(kSmallWidth, kSmallHeight);
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    addGraphics(w / 2 - 287, h / 2 - 360, picture("loginbg.png"));
    if (eng::Sprite* logo = addGraphics(w / 2 - 129, -35, picture("leaderlogo.png")))
        logo->setScale(0.7f);
    // The info and status lines are written at the online screens' smallest
    // readable size.
    addTextLabel(w / 2, infoY, info, online::kMinTextSize, eng::Size(450, 200), online::kTextColor);
}

void LoginDialog::getLoginLayer(bool ownRepliesOn)
{
    initBase(kLoginWidth, kLoginHeight);
    ownReplies = ownRepliesOn;
    mode = kLogin;
    listening = false;
    const int w = screenWidth, h = screenHeight;
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    addGraphics(0, 0, picture("pause.png"));
    addGraphics(W / 2 - 287, H / 2 - 360, picture("loginbg.png"));
    if (eng::Sprite* logo = addGraphics(W / 2 - 129, H / 2 - 380, picture("leaderlogo.png")))
        logo->setScale(0.7f);
    addTextLabel(W / 2, H / 2 - 38,
                 "Enter Veldo User Name and Password. If you do not have, signup to get it",
                 U * 0.5f, eng::Size(450, 200), online::kTextColor);

    userBox = addEditControl(W / 2, H / 2 + 20, "Enter User Name", 0, 10, BoxKind::Plain);
    passwordBox = addEditControl(W / 2, H / 2 - 60, "Enter Password", 0, 10, BoxKind::Password);
    hiddenBoxes = {eng::RefPtr<eng::EditBox>(userBox), eng::RefPtr<eng::EditBox>(passwordBox)};

    addStatusLabel(W / 2, H - 420, U * 0.5f, eng::Size(450, 200));

    const float x = static_cast<float>((w - 480) / 2);
    eng::ImageButton* login = addLabelButton(
        x + 15, H - 450, [this](eng::Ref* s) { loginCallback(s); }, "Login", 1);
    if (login) login->setTag(kLogin);
    addLabelButton(
        x + 185, H - 450, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0);
    addLabelButton(
        x + 355, H - 450, [this](eng::Ref* s) { editprofileCallback(s); }, "Modify Profile", 0);
    const float x2 = static_cast<float>((w - 370) / 2);
    addLabelButton(
        x2, H - 360, [this](eng::Ref* s) { signupCallback(s); }, "Signup", 0);
    addLabelButton(
        x2 + 170, H - 360, [this](eng::Ref* s) { forgotPwdCallback(s); }, "Forgot Password", 0);
}

// Builds the recovery dialog, with a single edit box. Its main button runs the same loginCallback
// as a login, told apart by mode and tag.
void LoginDialog::getForgotPasswordLayer()
{
    mode = kRecover;
    listening = false;
    ownReplies = true;
    beginSmallDialog("Enter registered email address. Password will be send to email address", 330);
    const float W = kSmallWidth, H = kSmallHeight;
    // userBox takes the email address here, not a user name.
    userBox = addEditControl(W / 2, H / 2, "Enter emailid", 0, 64, BoxKind::Email);
    addStatusLabel(W / 2, H / 2 + 180, U * 0.5f, eng::Size(450, 200));
    // Two button places of 199 each make 398, which is centred; Close therefore starts at x + 199.
    const float x = static_cast<float>((kSmallWidth - 398) / 2);
    eng::ImageButton* recover = addLabelButton(
        x, H - 190, [this](eng::Ref* s) { loginCallback(s); }, "Recover Password", 2);
    if (recover) recover->setTag(kRecover);
    addLabelButton(
        x + 199, H - 190, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0);
}

void LoginDialog::getSignupLayer()
{
    mode = kSignup;
    listening = false;
    ownReplies = true;
    beginSmallDialog("Veldo Account, You can use this account in other Veldo Games also", 310);
    const float W = kSmallWidth, H = kSmallHeight;
    nameBox = addEditControl(W / 2, H / 2 + 45, "Enter Display Name", 0, 20, BoxKind::Words);
    userBox = addEditControl(W / 2, H / 2 - 25, "Enter User Name", 0, 10, BoxKind::Plain);
    passwordBox = addEditControl(W / 2, H / 2 - 95, "Enter Password", 0, 10, BoxKind::Password);
    emailBox = addEditControl(W / 2, H / 2 - 165, "Enter Emailid", 0, 64, BoxKind::Email);
    addStatusLabel(W / 2, H - 110, online::kMinTextSize, eng::Size(450, 100));
    const float x = static_cast<float>((kSmallWidth - 398) / 2);
    eng::ImageButton* create = addLabelButton(
        x, H - 130, [this](eng::Ref* s) { loginCallback(s); }, "New Account", 3);
    if (create) create->setTag(kSignup);
    addLabelButton(
        x + 199, H - 130, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0);
}

void LoginDialog::getEditProfileLayer(const std::string& pid, const std::string& verifiedPassword)
{
    playerId = pid;
    mode = kProfile;
    listening = false;
    profileLoaded = false;
    profileAsked = false;
    beginSmallDialog("Modify Veldo Account info", 310);
    const float W = kSmallWidth, H = kSmallHeight;
    nameBox = addEditControl(W / 2, H / 2 + 75, "Enter Display Name", 0, 20, BoxKind::Words);
    cityBox = addEditControl(W / 2, H / 2 + 15, "Enter City name", 0, 16, BoxKind::Words);
    countryBox = addEditControl(W / 2, H / 2 - 45, "Enter Country Name", 0, 16, BoxKind::Words);
    passwordBox = addEditControl(W / 2, H / 2 - 105, "Enter Password", 0, 10, BoxKind::Password);
    emailBox = addEditControl(W / 2, H / 2 - 165, "Enter Emailid", 0, 64, BoxKind::Email);
    if (passwordBox) passwordBox->setText(verifiedPassword);
    addStatusLabel(W / 2, H - 110, online::kMinTextSize, eng::Size(450, 100));
    ownReplies = true;
    const float x = static_cast<float>((kSmallWidth - 398) / 2);
    eng::ImageButton* modify = addLabelButton(
        x, H - 135, [this](eng::Ref* s) { loginCallback(s); }, "Modify", 5);
    if (modify) {
        modify->setTag(kProfile);
        modify->setScale(0.7f);
    }
    if (eng::ImageButton* close = addLabelButton(
            x + 199, H - 135, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0))
        close->setScale(0.7f);
    listen();
    getProfile(pid);
    profileAsked = true;
}
