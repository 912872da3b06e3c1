// The account, the leaderboard and the score backup against the reference
// game server on loopback: the game's real requests go over HTTP and the
// replies come back through the host call-back.
#include "tests/online/OnlineFixture.h"

#include "app/AppDelegate.h"
#include "engine/Director.h"
#include "tests/support/GameServerProcess.h"

#include <gmock/gmock.h>

class EndToEndTest : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        host.reset(); // the server answers instead
        server = std::make_unique<testsupport::GameServerProcess>(tempDir());
        ASSERT_TRUE(server->running()) << server->problem();
        wire =
            std::make_unique<testsupport::LoopbackServerHost>(server->port(), server->credential());
    }

    void TearDown() override
    {
        wire.reset();
        server.reset();
        OnlineTest::TearDown();
    }

    // Lets every reply come back and reach the game.
    void settle()
    {
        ASSERT_TRUE(wire->waitForReplies(runner())) << "the server did not answer in time";
        runner().step();
    }

    std::string boardStatus()
    {
        return board && board->getStatusLabel() ? board->getStatusLabel()->getString() : "";
    }

    // The texts of every row of the table shown now.
    std::vector<std::string> shownRows()
    {
        std::vector<std::string> rows;
        for (eng::Node* n : runner().findAllByType("TableView")) {
            if (!n->isVisibleInTree()) continue;
            auto* table = static_cast<eng::TableView*>(n);
            for (size_t i = 0; i < table->numberOfCells(); ++i) {
                std::string line;
                if (eng::TableViewCell* cell = table->cellAtIndex(i))
                    for (const auto& child : cell->getChildren())
                        if (!child->displayedText().empty())
                            line += (line.empty() ? "" : " | ") + child->displayedText();
                rows.push_back(line);
            }
        }
        return rows;
    }

    std::unique_ptr<testsupport::GameServerProcess> server;
    std::unique_ptr<testsupport::LoopbackServerHost> wire;
    LeaderboardScene* board = nullptr;
};

TEST_F(EndToEndTest, AccountScoresBackupAndRestore)
{
    gameData* data = gameData::getData();
    data->totalScore = 1234567;
    data->games = 12;
    data->save();

    // A new device registers when the leaderboard opens.
    board = openLeaderboard();
    ASSERT_NE(board, nullptr);
    settle();
    ASSERT_FALSE(data->devid.empty());

    // Sign up.
    tapButton("Login");
    tapButton("Signup");
    type("Enter Display Name", "Ann Lee");
    type("Enter User Name", "annlee");
    type("Enter Password", "s3cret-pw");
    type("Enter Emailid", "ann@example.org");
    tapButton("New Account");
    settle();
    ASSERT_EQ(statusOf(dialogs().back()), "Account created successfully!");
    tapButton("Close");
    ASSERT_EQ(dialogs().size(), 1u);

    // A wrong password is refused by the server and shown in the dialog.
    type("Enter User Name", "annlee");
    type("Enter Password", "wrong");
    tapButton("Login");
    settle();
    EXPECT_EQ(statusOf(dialogs().back()), "username or password incorrect!");
    EXPECT_EQ(data->pid, "");

    // Modify the profile: the login is checked, the profile comes back.
    box("Enter Password")->setText("");
    type("Enter Password", "s3cret-pw");
    tapButton("Modify Profile");
    settle();
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(box("Enter Display Name")->getText(), "Ann Lee");
    EXPECT_EQ(box("Enter Emailid")->getText(), "ann@example.org");
    EXPECT_EQ(box("Enter Password")->getText(), "s3cret-pw")
        << "the server hands no password out; the box keeps the one just verified";
    type("Enter City name", "Oslo");
    type("Enter Country Name", "Norway");
    tapButton("Modify");
    settle();
    EXPECT_EQ(statusOf(dialogs().back()), "Updated successfully!");
    tapButton("Close");

    // Log in: the leaderboard takes the reply and syncs the profile.
    tapButton("Login");
    settle();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(data->pid.empty());
    EXPECT_EQ(data->pwd, "");
    EXPECT_EQ(boardStatus(), "Successfully fetched profile data!");
    EXPECT_EQ(box("Enter City")->getText(), "Oslo");
    EXPECT_EQ(box("Enter Country")->getText(), "Norway");

    // Post the score; it is backed up for the account as well.
    tapButton("Post Score");
    settle();
    EXPECT_EQ(boardStatus(), "Score backedup Successfully!");

    // The score is in every list, with the player's rank.
    for (const char* tab : {"Today", "Week", "AllTime"}) {
        SCOPED_TRACE(tab);
        tapButton(tab);
        settle();
        EXPECT_EQ(shownRows(), std::vector<std::string>{"1. | 1234567 | Ann Lee | Oslo / Norway"});
        EXPECT_TRUE(label("MY RANK: 1"));
        EXPECT_FALSE(label("Loading info..."));
    }

    // Back up once more from the Submit tab.
    tapButton("Submit");
    data->totalScore = 1300000;
    data->games = 15;
    tapButton("Backup Score");
    settle();
    EXPECT_EQ(boardStatus(), "Score backedup Successfully!");
    tapButton("Close");
    runner().step();

    // A wiped phone: a fresh store, a new device, the same account.
    reopen(defaultOptions());
    world().files().setSearchPaths({"gfx", "ads1"});
    data = gameData::getData();
    EXPECT_EQ(data->totalScore, 0);
    board = openLeaderboard();
    settle();
    EXPECT_FALSE(data->devid.empty());
    tapButton("Restore Score");
    type("Enter User Name", "annlee");
    type("Enter Password", "s3cret-pw");
    tapButton("Login");
    settle();
    EXPECT_EQ(boardStatus(), "Score restored Successfully!");
    EXPECT_EQ(data->totalScore, 1300000);
    EXPECT_EQ(data->games, 15);
    EXPECT_TRUE(data->sound);
    EXPECT_TRUE(label("My Score:     1300000"));
    EXPECT_EQ(store().getDoubleForKey("totalscore", 0), 1300000);

    // Every exchange was a proper HTTP answer.
    EXPECT_THAT(wire->statuses(), testing::Each(200));
}
