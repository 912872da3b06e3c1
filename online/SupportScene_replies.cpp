// SupportScene: the three requests, the server replies ("devkey",
// "messages", "messagepost", "login") and the login dialog that sending
// opens when no player is logged in.
//
// Every text of a reply is read only when it is a string, made valid UTF-8
// and cut to what its label or box shows; numbers only when they are
// integers.
#include "app/Notifications.h"
#include "app/ReplyBody.h"
#include "app/gameData.h"
#include "engine/World.h"
#include "host/JSONX.h"
#include "host/JsonText.h"
#include "host/ReplyEnvelope.h"
#include "host/javaInvoke.h"
#include "online/LoginDialog.h"
#include "online/OnlineText.h"
#include "online/SupportScene.h"

#include <rapidjson/document.h>

namespace {
constexpr size_t kIdChars = 64;        // player and device ids
constexpr size_t kMaxPageEntries = 50; // more than a page of the server's is not shown

using eng::notifications;

// A missing member and one of another type both give an empty text, so callers need no check of
// their own. The length is passed along so that a NUL inside the text does not cut it short.
// `object` must be a JSON object, because FindMember works on nothing else.
std::string textMember(const rapidjson::Value& object, const char* name)
{
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// Gives 0 for a missing member and for a number that does not fit an int: 3000000000 or 2.5 reads
// as 0, just as an absent one does.
int intMember(const rapidjson::Value& object, const char* name)
{
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}
} // namespace

void SupportScene::getMessages(const std::string& game, int type, int thid, int index, int count)
{
    JSONX body;
    body.add("game", game.c_str());
    body.addInt("type", type);
    body.addInt("thid", thid);
    // Sent as the number 0 here, whereas createMessage sends "pid" as text.
    body.addInt("pid", 0);
    body.addInt("index", index);
    body.addInt("count", count);
    // The first argument is the same word that requestResponse compares with the reply's command;
    // change both together.
    javaInvoke::executeHTTPRequest("messages", "/Message.svc/Rest/messages", body.getJSON());
}

void SupportScene::createMessage(const std::string& game, const std::string& pid, int type,
                                 int thid, const std::string& message)
{
    JSONX body;
    body.add("game", game.c_str());
    body.addInt("type", type);
    body.addInt("thid", thid);
    body.add("pid", pid.c_str());
    body.add("message", message.c_str());
    javaInvoke::executeHTTPRequest("messagepost", "/Message.svc/Rest/message", body.getJSON());
}

void SupportScene::getDevKey(const std::string& game)
{
    JSONX body;
    body.add("game", game.c_str());
    javaInvoke::executeHTTPRequest("devkey", "/Score.svc/Rest/devid", body.getJSON());
}

// The flag makes a second call do nothing, so one reply is not handled twice. The callback holds a
// bare `this`: the registration must end before the scene does.
void SupportScene::observeReplies()
{
    if (observingReplies_) return;
    observingReplies_ = true;
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { requestResponse(o); },
        notify::kHttpResponse);
}

void SupportScene::stopObservingReplies()
{
    if (!observingReplies_) return;
    observingReplies_ = false;
    notifications().removeObserver(this, notify::kHttpResponse);
}

// Hands a reply to the one handler for its command; a reply to any other command is ignored. Each
// handler then checks whether this screen has the label or dialog it needs.
void SupportScene::requestResponse(const eng::NotificationCenter::Object& object)
{
    if (!object) return;
    const ServerReply reply = ServerReply::fromEnvelope(*object);
    if (reply.command == "devkey")
        devKeyReply(reply);
    else if (reply.command == "messages")
        messagesReply(reply);
    else if (reply.command == "messagepost")
        messagePostReply(reply);
    else if (reply.command == "login")
        loginReply(reply);
}

void SupportScene::devKeyReply(const ServerReply& reply)
{
    // Cleaned and cut before the test below, so an id of which nothing is left counts as a failure
    // and the stored devid stays as it was.
    const std::string devid = online::plainText(ReplyBody(reply.data).text("devid"), kIdChars);
    if (!reply.succeeded() || devid.empty()) {
        if (loadingLabel) {
            loadingLabel->setColor(eng::Color3B::red());
            loadingLabel->setString("Error in registering app");
        }
        return;
    }
    gameData* data = gameData::getData();
    data->devid = devid;
    data->save();
}

void SupportScene::messagesReply(const ServerReply& reply)
{
    if (!loadingLabel) return; // only the screen that shows the forum
    if (!reply.succeeded()) {
        loadingLabel->setColor(eng::Color3B::red());
        loadingLabel->setString("Error! while retrieving profile");
        return;
    }
    rapidjson::Document body;
    // A body that does not parse, or has no "itemlist" array, is treated as an empty page and not
    // as an error: the old rows stay and the loading text is cleared.
    const bool parsed = parseJson(body, reply.data);
    std::vector<eng::RefPtr<supportmessage>> page;
    if (parsed && body.IsObject()) {
        auto list = body.FindMember("itemlist");
        if (list != body.MemberEnd() && list->value.IsArray()) {
            for (const auto& entry : list->value.GetArray()) {
                // Counts accepted entries, not places in the array: with 2 non-objects among 60
                // entries, the first 50 objects are still taken.
                if (page.size() >= kMaxPageEntries) break;
                if (!entry.IsObject()) continue;
                auto m = supportmessage::create(
                    online::plainText(textMember(entry, "msg"), kPostChars),
                    online::plainText(textMember(entry, "name"), kNameChars));
                m->pid = online::plainText(textMember(entry, "pid"), kIdChars);
                m->thid = intMember(entry, "thid");
                m->id = intMember(entry, "id");
                page.push_back(m);
            }
        }
    }
    // An empty page keeps the rows of the last one.
    if (nextButton) nextButton->setEnabled(!page.empty());
    if (!page.empty()) {
        messageList = std::move(page);
        // Counted from messageList because `page` has just been moved from. The cap of 50 keeps
        // the cast in range.
        serverMessages_ = static_cast<int>(messageList.size());
    }
    if (table) table->reloadData();
    loadingLabel->setString("");
}

void SupportScene::messagePostReply(const ServerReply& reply)
{
    if (!statusLabel) return;
    if (reply.succeeded())
        setStatus("Message posted successfully", eng::Color3B::green());
    else
        setStatus("Error! while postin message!", eng::Color3B::red());
}

// ---- login ----

void SupportScene::openLoginDialog(int action)
{
    // Kept until a login succeeds, when loginReply uses it to resume what the player was doing.
    pendingAction = action;
    loginDialog = LoginDialog::showLogin(*this).get();
}

// Null unless the dialog is still attached to this scene and in login mode, so loginReply leaves
// alone replies meant for another dialog.
LoginDialog* SupportScene::ownLoginDialog() const
{
    LoginDialog* dialog = loginDialog.get();
    if (!dialog || dialog->getParent() != this) return nullptr;
    // On the profile path the dialog answers its own login reply.
    if (dialog->getMode() != LoginDialog::kLogin) return nullptr;
    return dialog;
}

void SupportScene::loginReply(const ServerReply& reply)
{
    LoginDialog* dialog = ownLoginDialog();
    if (!dialog) return;
    gameData* data = gameData::getData();
    const ReplyBody body(reply.data);
    const std::string pid = online::plainText(body.text("pid"), kIdChars);
    // A "yes" without a usable pid is handled like a failed request, since there is no player to
    // store. A "no" with an empty pid passes on to the wrong-password answer below.
    if (!reply.succeeded() || (body.text("valid") == "yes" && pid.empty())) {
        data->uid.clear();
        // Passing the label's current colour changes the text alone; red is only the value for
        // when there is no label.
        setStatus("Error! while authentication",
                  statusLabel ? statusLabel->getColor() : eng::Color3B::red());
        // The dialog covers this screen's status line: tell it there too.
        notifications().postNotification(notify::kLoginError,
                                         std::string("error! try again after some time"));
        return;
    }
    // The dialog stays open and pendingAction is kept, so a second try with the right password
    // still resumes the action.
    if (body.text("valid") != "yes") {
        notifications().postNotification(notify::kLoginError,
                                         std::string("username or password incorrect!"));
        return;
    }
    data->pid = pid;
    data->save();
    dialog->closeDialog();
    loginDialog = nullptr;

    // By now the pid is saved and the dialog closed, so the resumed action finds a logged-in
    // player. Any other value means the login was all that was asked for.
    if (pendingAction == kOpenPostDialog) {
        openPostDialog();
    } else if (pendingAction == kSendFeedback) {
        sendFeedback();
    }
    pendingAction = 0;
}
