// The dialog layer: the one class behind every popup of the game. A screen
// creates an ExitLayer, fills it with one of the screen builders and shows
// it over itself (GraphicsBase::showDialogAtCenter); dialogType tells the
// shared call-backs what the dialog is for.
//
// Every screen is a 770 x 930 box on "dialogback.png", laid out in the box's
// top-left coordinates. A dialog is modal: it takes every touch that its own
// buttons and sliders do not, so nothing under it reacts while it is open.
//
// The code is split by screen:
//   ExitLayer.cpp             creation, modal touches, closing, shared helpers
//   ExitLayer_levelStart.cpp  the targets of a level before it starts
//   ExitLayer_result.cpp      level completed (stars) and level failed (offer to continue)
//   ExitLayer_quit.cpp        the puzzle screen's quit question
//   ExitLayer_settings.cpp    check boxes and volume sliders
//   ExitLayer_callbacks.cpp   the call-backs every screen shares
//   ExitLayer_purchases.cpp   lives, coins, boosters and the video offer
//   ExitLayer_referral.cpp    the referral invitation and the referral bonus
#pragma once

#include "engine/Button.h"
#include "engine/NotificationCenter.h"
#include "engine/Slider.h"
#include "ui/GraphicsBase.h"

#include <string>

class BallTarget;

class ExitLayer : public GraphicsBase {
public:
    // The box of every dialog screen.
    static constexpr float kWidth = 770;
    static constexpr float kHeight = 930;

    // dialogType values of the screens (a level-start dialog holds its level index).
    static constexpr int kCompleted = 1;
    static constexpr int kFailed = 2;   // also the quit question
    static constexpr int kSettings = 3; // also buying a life
    static constexpr int kBuyLife = 3;
    static constexpr int kBuyCoins = 4;
    static constexpr int kBuyDrops = 6;
    static constexpr int kBuyShovels = 7;
    static constexpr int kReferralInvitation = 1;
    static constexpr int kReferralBonus = 2;

    // A full-screen layer; a screen builder then makes it a dialog box.
    static eng::RefPtr<ExitLayer> create();
    bool init() override;
    ~ExitLayer() override;

    // ---- screen builders ----
    // The goals of level index `level`, with its play button (level select).
    void getTargetScreenLayer(GraphicsBase* parent, int level);
    // The end of a level: type 1 completed, any other failed. results: the
    // score, the counts collected of targets 0 to 2, the cells still iced.
    // limitKind 1 sells moves, 2 sells seconds.
    void getPopupScreenLayer(int type, float score, float target, const int* results,
                             int limitKind);
    // "Quit Game": yes leaves for level select, no goes back to the game.
    void getExitScreenLayer(GraphicsBase* parent, int type);
    // Switches and volumes.
    void getSettingsScreenLayer(GraphicsBase* parent, int type);
    // One settings line: a right-aligned caption and its check box.
    void addCheckBox(float x, float y, bool checked, const std::string& text, int tag);

    // ---- purchase screens ----
    void showLifeBuyScreen();
    void showCoinBuyScreen();
    void showCoinBuyScreen(const std::string& productText); // the text is not shown
    void showDropBuyScreen();
    void showShowellBuyScreen();
    // The pulsing video button of the failed-level screen, when a video is ready.
    void showWheelOfFortune();
    // Referral: type 1 the invitation to share the game, any other type the
    // bonus waiting to be claimed (the main menu is the parent).
    void getReferralScreenLayer(GraphicsBase* parent, int type);
    // The link a player shares: http://HOST/orblix.aspx?key=KEY with the key
    // percent-encoded; "" without a share host.
    static std::string referralLink(const std::string& shareHost, const std::string& key);

    // ---- call-backs ----
    void okCallback(eng::Ref* sender);
    void yesCallback(eng::Ref* sender);
    void noCallback(eng::Ref* sender);
    void playCallback(eng::Ref* sender);
    void buyMovesCallback(eng::Ref* sender);
    void videoAdCallback(eng::Ref* sender);
    void shareCallback(eng::Ref* sender);
    void credtiBonus(eng::Ref* sender);
    void launchVideoAdCallback(float dt);
    void selectedStateEvent(eng::Ref* sender);
    void slidervalueChanged(eng::Slider* sender, float value);
    void assignInAppAdIncentive(const eng::NotificationCenter::Object& object);
    void inAppRecieved(const eng::NotificationCenter::Object& object);

    // Stars for a ratio of score to target: 3 from 2.5, 2 from 1.75, else 1.
    static int starsForRatio(float ratio);

    // --- fields, in declaration order ---
    int dialogType = 0;
    eng::Slider* musicSlider = nullptr;  // settings screen
    eng::Slider* effectSlider = nullptr; // settings screen
    eng::ImageButton* videoButton = nullptr;
    bool lifeBought = false; // the buy-life dialog sold its life

    const char* typeName() const override { return "ExitLayer"; }
    ExitLayer() = default;

protected:
    // Makes this layer a dialog box with its background; sets dialogType.
    void beginScreen(int type);
    // Removes the dialog: stops its observers, uncovers the parent unless
    // another dialog is still open over it, then takes it off its parent.
    void closeDialog();
    // A text label in `font`, top-aligned in its box, placed by the label
    // rule (the building blocks only make labels in GraphicsBase::fontName).
    eng::Label* addFontLabel(float x, float y, const std::string& text, const std::string& font,
                             float size, eng::Size box, int hAlign);
    // Yes on a purchase screen (life, coins, drops, shovels).
    void purchase();
    // A purchase question: title, two lines, yes and no; speaks `spoken`.
    void showQuestion(int type, const char* title, const std::string& first,
                      const std::string& second, const char* spoken);
    // Clears the parent's dialogShown (a call-back that leaves the screen).
    void uncoverParent();
    // The picture of target `index` of a level of `gameType`: by position in
    // the pearl list on pearl and bring-down levels, else by colour.
    static std::string targetPicture(int gameType, const BallTarget& target, size_t index);
    // printf into a text.
    static std::string textf(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    eng::RefPtr<eng::TouchListener> modalListener_;
};
