// The support screen: two screens chosen by tabs, Feedback (a message to
// the support team) and Forum (pages of 10 messages that players posted for
// this game, with a dialog to post one), and a Close tab back to the menu.
// Sending needs an account: without a stored player id the screen opens the
// login dialog, acts on its login reply and then carries on with what the
// player asked for.
//
// A second SupportScene, created while ScreenView is 1, is the post dialog
// over the forum; it builds nothing until getPostMessageLayer().
//
// The code is split by concern:
//   SupportScene.cpp           creation, the tabbed frame, switching, closing, keys
//   SupportScene_feedback.cpp  the Feedback screen and sending feedback
//   SupportScene_forum.cpp     the Forum screen, paging, its rows, the post dialog
//   SupportScene_replies.cpp   the three requests, server replies and the login
#pragma once

#include "engine/EditBox.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"
#include "online/OnlineWidgets.h"
#include "online/supportmessage.h"
#include "ui/GraphicsBase.h"

#include <map>
#include <string>
#include <vector>

class LoginDialog;
struct ServerReply;

class SupportScene : public GraphicsBase,
                     public eng::EditBoxDelegate,
                     public eng::TableViewDataSource,
                     public eng::TableViewDelegate {
public:
    static const char* const pref;     // "leaderboard/", prefix of every picture
    static const char* const fontName; // the online screens' font constant
    // 0: a new SupportScene builds the tabbed frame; 1: it builds nothing
    // (its creator builds the post dialog on it).
    static thread_local int ScreenView;

    // Screen ids of the frame and the tab each one lights.
    static constexpr int kFeedback = 0;
    static constexpr int kForum = 2;
    // What a good login reply goes on to do.
    static constexpr int kOpenPostDialog = 1;
    static constexpr int kSendFeedback = 2;
    // Longest texts the boxes take and the rows show.
    static constexpr int kFeedbackChars = 255;
    static constexpr int kPostChars = 115;
    static constexpr size_t kNameChars = 20;
    static constexpr int kPageSize = 10;

    static eng::RefPtr<SupportScene> create();
    // A new scene holding a new frame: what the help button pushes.
    static eng::RefPtr<eng::Scene> scene();
    bool init() override;
    ~SupportScene() override;

    // --- frame and screens ---
    void getBackGroundLayer(bool flag); // the flag is not used
    void showScreen(int id);
    online::ItemList getSubmitLayer();
    online::ItemList getListLayer(int id);
    void getPostMessageLayer();

    // --- button call-backs ---
    void feedbackCallback(eng::Ref* sender);
    void featureCallback(eng::Ref* sender);
    void forumCallback(eng::Ref* sender);
    void closeCallback(eng::Ref* sender);
    void sendMessageCallback(eng::Ref* sender);
    void postMessageCallback(eng::Ref* sender);
    void prevCallback(eng::Ref* sender);
    void nextCallback(eng::Ref* sender);
    void postMessageDlgCallback(eng::Ref* sender);
    void closeDlgCallback(eng::Ref* sender);

    // --- requests ---
    static void getMessages(const std::string& game, int type, int thid, int index, int count);
    static void createMessage(const std::string& game, const std::string& pid, int type, int thid,
                              const std::string& message);
    static void getDevKey(const std::string& game);

    // --- notifications ---
    void requestResponse(const eng::NotificationCenter::Object& object);
    void forumMessagePosted(const eng::NotificationCenter::Object& object);

    // --- table view ---
    size_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, size_t idx) override;

    // --- edit boxes ---
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;

    // The back key closes one thing: an account dialog over the screen,
    // else the post dialog, else the screen (as Close).
    void onKeyPressed(eng::KeyCode key) override;
    void onKeyReleased(eng::KeyCode key) override;

    // --- fields, in declaration order ---
    std::map<std::string, online::ItemList> screenItems; // screen id -> its nodes
    int currentScreen = -1;
    float fontSize = 0;
    // The login dialog placed over this screen, while it is there.
    eng::WeakPtr<LoginDialog> loginDialog;
    eng::ImageButton* currentTab = nullptr;
    eng::ImageButton* feedbackTab = nullptr;
    eng::ImageButton* forumTab = nullptr;
    eng::ImageButton* closeTab = nullptr;
    eng::ImageButton* prevButton = nullptr; // "<<"
    eng::ImageButton* nextButton = nullptr; // ">>"
    eng::EditBox* messageBox = nullptr;     // feedback screen or post dialog
    eng::Label* statusLabel = nullptr;      // feedback screen or post dialog
    eng::TableView* table = nullptr;
    eng::Label* loadingLabel = nullptr;
    std::vector<eng::RefPtr<supportmessage>> messageList; // the forum rows
    int pageIndex = 0;     // server index of the first message of the page
    int pendingAction = 0; // kOpenPostDialog or kSendFeedback after a login
    float rowWidth = 770;
    float rowHeight = 125;

    const char* typeName() const override { return "SupportScene"; }
    SupportScene() = default;

private:
    // Layout shared by the screens.
    float W() const { return static_cast<float>(screenWidth); }
    float H() const { return static_cast<float>(screenHeight); }
    // A label button of the online look, its button and label into `list`.
    eng::ImageButton* addLabelButton(float x, float y, void (SupportScene::*callback)(eng::Ref*),
                                     const std::string& text, online::ItemList* list);
    eng::EditBox* addEditControlSupport(float x, float y, const std::string& placeholder,
                                        float size, int maxLength);
    // A press of one of this layer's buttons: refused while a dialog covers
    // the layer; plays the button sound otherwise.
    bool acceptPress() const;
    void setStatus(const std::string& text, eng::Color3B color);

    void observeReplies();
    void stopObservingReplies();
    void openLoginDialog(int action);
    void openPostDialog();
    void sendFeedback();
    void requestPage();
    // Reply branches.
    void devKeyReply(const ServerReply& reply);
    void messagesReply(const ServerReply& reply);
    void messagePostReply(const ServerReply& reply);
    void loginReply(const ServerReply& reply);
    // The login dialog over this screen, when it is open and this screen
    // is the one to act on its login reply.
    LoginDialog* ownLoginDialog() const;

    bool observingReplies_ = false;
    bool observingPosts_ = false;
    bool isPostDialog_ = false;
    // Messages of the shown page that came from the server (">>" skips
    // these, not the ones posted here since).
    int serverMessages_ = 0;
    bool backArmed_ = false;
    eng::RefPtr<eng::TouchListener> modalListener_; // the post dialog takes every touch
};
