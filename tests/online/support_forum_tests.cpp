// The support screen's Forum: pages of messages, paging, the rows, and the
// post dialog.
#include "online/SupportScene.h"
#include "tests/online/SupportStoreFixture.h"

namespace {

constexpr const char* kPostBox = "Tap to Enter Message";
constexpr const char* kPostHeading = "Post game tips tricks in forum";

// A "messages" reply with n entries named "Pn", reading "message n".
std::string page(int first, int n)
{
    std::string items;
    for (int i = first; i < first + n; ++i) {
        if (!items.empty()) items += ",";
        // For i = 2 the entry has name "P2", msg "message 2", pid "pid2" and id 102. With n = 0
        // the loop adds nothing and the reply carries an empty list, which the tests use as a page
        // past the end.
        items += R"({"name":"P)" + std::to_string(i) + R"(","msg":"message )" + std::to_string(i) +
                 R"(","pid":"pid)" + std::to_string(i) + R"(","thid":0,"id":)" +
                 std::to_string(100 + i) + "}";
    }
    return R"({"status":"success","itemlist":[)" + items + "]}";
}

class SupportForumTest : public OnlineScreenTest {
protected:
    void openForum()
    {
        push(SupportScene::scene());
        tapButton("Forum");
    }
    bool postDialogOpen() { return shows(kPostHeading); }
    SupportScene* frame()
    {
        for (eng::Node* n : runner().findAllByType("SupportScene"))
            if (n->getParent() == director().getRunningScene())
                return static_cast<SupportScene*>(n);
        return nullptr;
    }
};

TEST_F(SupportForumTest, TheFirstPageIsAskedForOnceWithIndexZero)
{
    openForum();
    ASSERT_EQ(sentCount("messages"), 1u);
    const testsupport::HostRequest r = last("messages");
    EXPECT_EQ(r.path, "/Message.svc/Rest/messages");
    // Here pid is the number 0, while a post sends it as a string. The count of 10 is the page
    // size asked for; the server may send fewer.
    EXPECT_EQ(r.body, std::string(R"({"game":")") + gameData::supportID +
                          R"(","type":1,"thid":0,"pid":0,"index":0,"count":10})");
    EXPECT_TRUE(shows("Loading messages..."));
    EXPECT_FALSE(buttonEnabled("<<"));

    tapButton("Feedback");
    EXPECT_FALSE(shows("Messages"));
    tapButton("Forum");
    EXPECT_TRUE(shows("Messages"));
    EXPECT_EQ(sentCount("messages"), 1u) << "a screen is built once per visit";
}

TEST_F(SupportForumTest, PagesForwardAndBackByWhatTheServerSent)
{
    openForum();
    reply("messages", page(0, 7));
    EXPECT_FALSE(shows("Loading messages..."));
    ASSERT_EQ(rowCount(), 7u);
    EXPECT_EQ(rows()[0], (std::vector<std::string>{"P0 >", "message 0"}));
    EXPECT_EQ(rows()[6], (std::vector<std::string>{"P6 >", "message 6"}));
    EXPECT_TRUE(buttonEnabled(">>"));

    tapButton(">>");
    // The next index is the old one plus the rows received, not plus the count asked for: 0 + 7 =
    // 7.
    EXPECT_EQ(last("messages").json("index"), "7");
    EXPECT_TRUE(shows("Loading messages..."));
    EXPECT_TRUE(buttonEnabled("<<"));
    reply("messages", page(0, 0));
    EXPECT_EQ(rowCount(), 7u) << "an empty page keeps the rows";
    EXPECT_FALSE(buttonEnabled(">>"));

    tapButton("<<");
    // Going back takes a full page of 10 off the index and stops at 0, so 7 leads to 0 here and 20
    // leads to 10 further down.
    EXPECT_EQ(last("messages").json("index"), "0");
    EXPECT_FALSE(buttonEnabled("<<"));
    reply("messages", page(20, 10));
    EXPECT_EQ(rows()[0], (std::vector<std::string>{"P20 >", "message 20"}));

    tapButton(">>");
    EXPECT_EQ(last("messages").json("index"), "10");
    reply("messages", page(30, 10));
    tapButton(">>");
    EXPECT_EQ(last("messages").json("index"), "20");
    tapButton("<<");
    EXPECT_EQ(last("messages").json("index"), "10");
    EXPECT_TRUE(buttonEnabled("<<"));
}

TEST_F(SupportForumTest, AFailedPageSaysSoAndKeepsTheRows)
{
    openForum();
    reply("messages", page(0, 3));
    tapButton(">>");
    reply("messages", R"({"status":"failed","error":"x"})");
    ASSERT_TRUE(shows("Error! while retrieving profile"));
    EXPECT_EQ(label("Error! while retrieving profile")->getColor(), eng::Color3B::red());
    EXPECT_EQ(rowCount(), 3u);
}

// Entries from the server are read field by field: a field of another type
// counts as missing, texts become valid UTF-8 without control characters
// and are cut to what the row shows.
TEST_F(SupportForumTest, EntriesAreReadSafely)
{
    // Row by row: wrong types leave an empty name and no message, so just " >" remains; newline
    // and tab become spaces and the control character 7 is dropped; the two bytes that aren't
    // UTF-8 vanish while the accented letter stays; markup and percent signs show as plain text; a
    // name of 26 letters is cut to 20.
    struct Case {
        const char* entry;
        std::vector<std::string> shown;
    } cases[] = {
        {R"({"name":5,"msg":["x"],"id":"7","thid":1.5})", {" >"}},
        {R"({"name":"A\nB","msg":"tab\there\u0007"})", {"A B >", "tab here"}},
        {"{\"name\":\"bad\xff\xfe\",\"msg\":\"caf\xc3\xa9\"}", {"bad >", "caf\xc3\xa9"}},
        {R"({"name":"<b>x</b>","msg":"%s%n"})", {"<b>x</b> >", "%s%n"}},
        {R"({"name":"ABCDEFGHIJKLMNOPQRSTUVWXYZ","msg":"m"})", {"ABCDEFGHIJKLMNOPQRST >", "m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        freshRun();
        push(SupportScene::scene());
        tapButton("Forum");
        // The number and the string ahead of the entry are not objects and must be skipped, so one
        // row is left.
        reply("messages",
              std::string(R"({"status":"success","itemlist":[1,"x",)") + c.entry + "]}");
        ASSERT_EQ(rowCount(), 1u);
        EXPECT_EQ(rows()[0], c.shown);
        tapButton("Close");
    }

    push(SupportScene::scene());
    tapButton("Forum");
    reply("messages",
          R"({"status":"success","itemlist":[{"msg":")" + std::string(400, 'm') + R"("}]})");
    ASSERT_EQ(rowCount(), 1u);
    // back() is the message, the last text of the row. Its 400 letters must end up below 120
    // bytes, with the three dots counted in.
    const std::string shown = rows()[0].back();
    EXPECT_LT(shown.size(), 120u) << "cut to the row";
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

TEST_F(SupportForumTest, AReplyThatIsNotAListChangesNothing)
{
    openForum();
    reply("messages", page(0, 2));
    for (const char* body : {R"({"status":"success"})", R"({"status":"success","itemlist":{}})",
                             R"({"status":"success","itemlist":"x"})", "[1,2]"}) {
        SCOPED_TRACE(body);
        // The one request has been answered, so these bodies are pushed in unasked. A status of
        // success isn't enough: without an array in itemlist the two rows stay.
        unsolicited("messages", body);
        EXPECT_EQ(rowCount(), 2u);
    }
}

TEST_F(SupportForumTest, APostedMessageShowsAtTheTopAtOnceAndPagingSkipsOnlyServerRows)
{
    logIn("P-5");
    // The row for the player's own post takes its name from here, since no list is read from the
    // server after posting.
    gameData::getData()->name = "Ann";
    openForum();
    reply("messages", page(0, 4));

    tapButton("Post");
    ASSERT_TRUE(postDialogOpen());
    ASSERT_NE(box(kPostBox), nullptr);
    EXPECT_EQ(box(kPostBox)->getMaxLength(), 115);
    tapButton("Post"); // the dialog's Post, with an empty box
    EXPECT_TRUE((sentCount("messagepost") == 0));

    type(kPostBox, "Use the shovel early");
    tapButton("Post");
    ASSERT_EQ(sentCount("messagepost"), 1u);
    EXPECT_EQ(last("messagepost").body,
              std::string(R"({"game":")") + gameData::supportID +
                  R"(","type":1,"thid":0,"pid":"P-5","message":"Use the shovel early"})");
    EXPECT_TRUE(postDialogOpen()) << "the dialog stays open";
    reply("messagepost", R"({"status":"success"})");
    EXPECT_TRUE(shows("Message posted successfully"));

    tapButton("Close");
    EXPECT_FALSE(postDialogOpen());
    ASSERT_EQ(rowCount(), 5u);
    EXPECT_EQ(rows()[0], (std::vector<std::string>{"Ann >", "Use the shovel early"}));
    EXPECT_EQ(rows()[1], (std::vector<std::string>{"P0 >", "message 0"}));

    tapButton(">>");
    // Five rows are on screen but the index is 4: only the rows that came in a reply move it, not
    // the one the post added.
    EXPECT_EQ(last("messages").json("index"), "4");
}

TEST_F(SupportForumTest, ThePostDialogCoversTheTabsAndTheBackKeyClosesItFirst)
{
    logIn("P-5");
    openForum();
    tapButton("Post");
    ASSERT_TRUE(postDialogOpen());
    SupportScene* f = frame();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->dialogShown);

    // The frame's tabs are above the dialog's board, and out of reach.
    ASSERT_NE(f->closeTab, nullptr);
    // These taps go to points on the screen instead of looking a button up by its text, which
    // shows that the dialog takes touches even where a tab is drawn.
    runner().tap(eng::HeadlessRunner::worldCenter(f->closeTab));
    runner().tap(eng::HeadlessRunner::worldCenter(f->feedbackTab));
    EXPECT_FALSE(backAtBase());
    EXPECT_TRUE(postDialogOpen());

    runner().backKey();
    runner().step();
    EXPECT_FALSE(postDialogOpen());
    EXPECT_FALSE(backAtBase());
    // The frame outlives its dialog, so f can still be read here. It must not be used after the
    // next back key, which takes the frame off the screen.
    EXPECT_FALSE(f->dialogShown);
    // ScreenView is static and outlives the screen, so a value left by the dialog would still be
    // there when the next screen is pushed below.
    EXPECT_EQ(SupportScene::ScreenView, 0);

    runner().backKey();
    runner().step();
    EXPECT_TRUE(backAtBase());

    // The next help press builds a whole screen with a way out.
    push(SupportScene::scene());
    EXPECT_TRUE(shows("Close"));
    EXPECT_TRUE(shows("Feedback"));
}

TEST_F(SupportForumTest, WithoutAPlayerPostAsksForALoginThenOpensTheDialog)
{
    openForum();
    tapButton("Post");
    ASSERT_GT(countOf("LoginDialog"), 0u);
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    tapButton("Login");
    reply("login", R"({"status":"success","valid":"yes","pid":"P-3"})");
    EXPECT_EQ(countOf("LoginDialog"), 0u);
    // The login carries on with what asked for it: here the post dialog opens without a second tap
    // on Post, where a login from Feedback sends the text.
    EXPECT_TRUE(postDialogOpen());
    EXPECT_EQ(gameData::getData()->pid, "P-3");
}

TEST_F(SupportForumTest, ThePostDialogIgnoresListsAndTheFrameIgnoresRepliesOnceClosed)
{
    logIn("P-5");
    openForum();
    reply("messages", page(0, 2));
    tapButton("Post");
    unsolicited("messages", page(10, 3));
    EXPECT_EQ(rowCount(), 3u) << "the frame takes the list";
    tapButton("Close");
    tapButton("Close");
    ASSERT_TRUE(backAtBase());
    // Nothing is checked after these replies; the test passes if they arrive with no support
    // screen left to take them and nothing crashes.
    unsolicited("messages", page(0, 5));
    unsolicited("messagepost", R"({"status":"success"})");
}

} // namespace
