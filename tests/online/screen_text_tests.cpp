// Every online screen as a player reads it: no word smaller than the
// smallest readable size, and none running off the panel, button, field or
// row it is written on. Screens are filled as a server fills them, with
// long names, messages and refusals.
#include "engine/EditBox.h"
#include "engine/Sprite.h"
#include "online/OnlineWidgets.h"
#include "online/SupportScene.h"
#include "tests/online/SupportStoreFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Framed pictures: words keep clear of their gold frames.
float frameOf(const eng::Node* node)
{
    // A node that is neither kind of picture, or a picture with no texture, leaves this null and
    // gets a frame of 0, so its whole box counts as room for words.
    const eng::Texture* texture = nullptr;
    if (auto* s = dynamic_cast<const eng::Sprite*>(node)) texture = s->getTexture();
    if (auto* s = dynamic_cast<const eng::NineSliceSprite*>(node)) texture = s->getTexture();
    if (!texture) return 0;
    const std::string& name = texture->getName();
    if (name == "leaderboard/board.png") return 16;
    if (name == "leaderboard/loginbg.png") return 10;
    return 0;
}

// Takes the node's content rectangle, measured from its own corner, through its whole chain of
// parents, so that boxes under different parents and scales can be compared.
eng::Rect worldBox(const eng::Node* node)
{
    const eng::Size s = node->getContentSize();
    return node->nodeToWorldTransform().applyRect(eng::Rect(0, 0, s.width, s.height));
}

// The half pixel of slack absorbs rounding in the transforms: against an outer left edge of 16, an
// inner edge at 15.6 passes and one at 15.4 fails.
bool inside(const eng::Rect& inner, const eng::Rect& outer)
{
    constexpr float kSlack = 0.5f;
    return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// Where a label's letters are, in world space: each line's width, and the
// height of its font (a line's box also holds the room between lines).
eng::Rect inkBox(const eng::Label& label)
{
    const eng::Affine world = label.nodeToWorldTransform();
    // The limits start inside out so that the first measured line replaces all four. If no line
    // has any width they stay that way, and the box returned contains no real point.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    const float size = label.style().size;
    for (size_t i = 0; i < label.lines().size(); ++i) {
        // An empty line has no letters, and counting it would stretch the box over space where
        // nothing is drawn.
        if (label.lines()[i].width <= 0) continue;
        const eng::Vec2 o = label.lineOrigin(i);
        // The line's origin is taken as its top, with y growing upwards. With an origin at y 100,
        // a line height of 40 and a font size of 24, the middle is 80 and the letters span 68 to
        // 92.
        const float middle = o.y - label.lineHeight() / 2;
        const eng::Rect line =
            world.applyRect(eng::Rect(o.x, middle - size / 2, label.lines()[i].width, size));
        minX = std::min(minX, line.minX()), maxX = std::max(maxX, line.maxX());
        minY = std::min(minY, line.minY()), maxY = std::max(maxY, line.maxY());
    }
    return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Every node in the order a frame draws it (the visit's order).
void drawOrder(eng::Node* node, std::vector<eng::Node*>& out)
{
    // A hidden node ends the walk here, so its children are left out even if they are marked
    // visible themselves.
    if (!node || !node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children with a negative z-order are drawn behind their parent, so they go in first. The
    // loop stops at the first child that is not negative and so relies on the children being
    // sorted: with -1, 0 and 2 the order is -1, the parent, 0, 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        drawOrder(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i)
        drawOrder(children[i].get(), out);
}

// Compares type names exactly, so plain containers and other labels are passed over when looking
// for what a word is written on.
bool isSurface(const eng::Node* node)
{
    const std::string type = node->typeName();
    return type == "Sprite" || type == "NineSliceSprite" || type == "ImageButton" ||
           type == "EditBox";
}

std::string describe(const eng::Rect& r)
{
    char text[96];
    // World y grows upwards, so both edges are taken from 1280 and swapped: a box from 1200 to
    // 1240 is reported as 40..80.
    std::snprintf(text, sizeof text, "x %.0f..%.0f, y %.0f..%.0f (from the top)", r.minX(),
                  r.maxX(), 1280 - r.maxY(), 1280 - r.minY());
    return text;
}

} // namespace

// Each test brings a screen into some state and then calls checkWords, which looks only at the
// scene running at that moment. A dialog, a reply or a status line is therefore covered only if
// the call comes after it has appeared.
class ScreenTextTest : public OnlineScreenTest {
protected:
    // Checks every visible word on the screen now.
    void checkWords(const std::string& screen)
    {
        SCOPED_TRACE(screen);
        std::vector<eng::Node*> drawn;
        drawOrder(director().getRunningScene(), drawn);
        const eng::Rect screenBox(0, 0, 800, 1280);
        int words = 0;
        for (size_t order = 0; order < drawn.size(); ++order) {
            auto* label = dynamic_cast<eng::Label*>(drawn[order]);
            if (!label || label->displayedText().empty() || label->lines().empty()) continue;
            ++words;
            const std::string text = label->displayedText();
            // The font size is multiplied by the vertical scale of the whole parent chain, so size
            // 30 under a scale of 0.5 counts as 15. The absolute value keeps a flipped label from
            // giving a negative size.
            const float shown = label->style().size * std::fabs(label->nodeToWorldTransform().d);
            EXPECT_GE(shown + 0.01f, online::kMinTextSize)
                << "\"" << text << "\" is drawn at " << shown << " px";

            // The surface it is written on: the last picture drawn before it
            // under its middle.
            const eng::Rect ink = inkBox(*label);
            const eng::Vec2 middle(ink.origin.x + ink.size.width / 2,
                                   ink.origin.y + ink.size.height / 2);
            const eng::Node* surface = nullptr;
            // Walks back from the node just before the label to the first one drawn. The test
            // comes before the decrement, so the unsigned index never wraps, and a label at
            // position 0 skips the loop.
            for (size_t below = order; below-- > 0;) {
                if (isSurface(drawn[below]) && worldBox(drawn[below]).containsPoint(middle)) {
                    surface = drawn[below];
                    break;
                }
            }
            // Without a surface there is no room to measure, so the word is reported and the loop
            // moves on before the null pointer is used. The remaining words are still checked.
            if (!surface) {
                ADD_FAILURE() << "\"" << text << "\" at " << describe(ink) << " lies on no panel";
                continue;
            }
            // Only the part of a panel that is on screen counts, inside its frame.
            eng::Rect room = worldBox(surface);
            const float x0 = std::max(room.minX(), screenBox.minX());
            const float y0 = std::max(room.minY(), screenBox.minY());
            const float x1 = std::min(room.maxX(), screenBox.maxX());
            const float y1 = std::min(room.maxY(), screenBox.maxY());
            const float frame = frameOf(surface);
            // The frame comes off after the clipping, so words keep that margin from the screen's
            // edge too. A panel from -50 to 850 with a frame of 16 is cut to 0..800 and leaves
            // 16..784.
            room = eng::Rect(x0 + frame, y0 + frame, x1 - x0 - 2 * frame, y1 - y0 - 2 * frame);
            EXPECT_TRUE(inside(ink, room))
                << "\"" << text << "\" at " << describe(ink) << " runs out of its "
                << surface->typeName() << " at " << describe(room);
        }
        // Keeps an empty or half-built screen from passing just because there was nothing to
        // check: at least four words must be found.
        EXPECT_GT(words, 3) << "the screen shows its words";
    }

    void fillPlayer()
    {
        gameData* data = gameData::getData();
        data->devid = "dev-1";
        data->name = "Ann";
        data->city = "Oslo";
        data->country = "NO";
        data->totalScore = 2147483647; // the longest total a backup holds
        data->save();
    }

    void openLeaderboardScreen()
    {
        fillPlayer();
        push(LeaderboardScene::scene());
    }

    // The static UIType is set before create() so that the new screen can be built for that use.
    // The tests below pass 1 for the store and 2 for the challenges.
    void openUse(int uiType)
    {
        LeaderboardScene::UIType = uiType;
        auto scene = eng::Scene::create();
        scene->addChild(LeaderboardScene::create());
        push(scene);
    }

    // Ten entries with the longest names and places a list can show, the
    // player's own among them.
    static std::string longList()
    {
        std::string list;
        for (int i = 0; i < 10; ++i) {
            if (!list.empty()) list += ",";
            // Index 4 is the fifth row, which agrees with the rank of 5 in the reply, and it
            // carries the name, city and country that fillPlayer() sets. Scores fall by 1000 a
            // row, from 2147483 to 2138483, so every row keeps seven digits.
            const bool own = i == 4;
            list += std::string(R"({"name":")") + (own ? "Ann" : "Wolfgang Amadeus Maximilian") +
                    R"(","city":")" + (own ? "Oslo" : "Llanfairpwllgwyngyll") + R"(","cont":")" +
                    (own ? "NO" : "United Kingdom") + R"(","scr":")" +
                    std::to_string(2147483 - i * 1000) + R"("})";
        }
        return R"({"status":"success","rank":"5","list":[)" + list + "]}";
    }

    static std::string longMessages()
    {
        std::string items;
        for (int i = 0; i < 10; ++i) {
            if (!items.empty()) items += ",";
            items += R"({"name":"Bartholomew the Great","msg":"How do I clear the frozen cells )"
                     R"(in the corners of level forty two before the moves run out?","pid":"p",)"
                     R"("thid":0,"id":)" +
                     std::to_string(i) + "}";
        }
        return R"({"status":"success","itemlist":[)" + items + "]}";
    }
};

TEST_F(ScreenTextTest, TheLeaderboardItsListsAndTheAccountDialogs)
{
    openLeaderboardScreen();
    checkWords("submit");
    for (const char* tab : {"Today", "Week", "Ahead Players", "AllTime"}) {
        tapButton(tab);
        // The rows come with this reply, so the words are checked after it and not straight after
        // the tap.
        reply("topscores", longList());
        checkWords(tab);
    }
    tapButton("Submit");
    tapButton("Login");
    tapButton("Login"); // the dialog's own, with empty boxes: its status line shows
    checkWords("login");
    tapButton("Signup");
    // Pressed with nothing typed, like the dialog's Login above, and the same is done with Recover
    // Password below.
    tapButton("New Account");
    checkWords("sign-up");
    tapButton("Close");
    tapButton("Forgot Password");
    tapButton("Recover Password");
    checkWords("password recovery");
    tapButton("Close");
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    tapButton("Modify Profile");
    // Modify Profile logs in first, so the login is answered before the profile that fills the
    // dialog's boxes.
    reply("login", R"({"status":"success","pid":"P-1","valid":"yes"})");
    reply("profile", R"({"status":"success","name":"Ann","city":"Oslo","cont":"NO",)"
                     R"("email":"YW5uQGV4YW1wbGUub3Jn","pass":""})");
    checkWords("profile");
}

TEST_F(ScreenTextTest, TheSupportScreenTheForumAndThePostDialog)
{
    fillPlayer();
    push(SupportScene::scene());
    tapButton("Send");
    checkWords("feedback with its login dialog");
    // Starts over so that the forum is checked without the login dialog that the first half left
    // open.
    freshRun();
    base_ = eng::Scene::create();
    runScene(base_);
    push(SupportScene::scene());
    tapButton("Forum");
    reply("messages", longMessages());
    checkWords("forum");
    // Logging in comes before Post because, in the first half, Send without a player brought up
    // the login dialog.
    logIn("P-1");
    tapButton("Post");
    checkWords("post dialog");
}

TEST_F(ScreenTextTest, TheCoinStoreAndTheChallenges)
{
    fillPlayer();
    logIn("P-1");
    openUse(1);
    reply("coins", R"({"status":"success","crd":"5"})");
    checkWords("store");
    // The longest refusal the store writes, for a player with few credits.
    gameData::getData()->totalScore = 0;
    type("Tap to enter amount", "4");
    tapButton("Cash In");
    // Makes sure the refusal is really on screen, spelt as the store writes it. Otherwise the
    // check of its words could pass without ever measuring it.
    EXPECT_TRUE(shows("you can not cashin more than threshould limit 3000"));
    checkWords("store refusal");

    freshRun();
    base_ = eng::Scene::create();
    runScene(base_);
    // Filled again because the first half set the total score to 0.
    fillPlayer();
    openUse(2);
    checkWords("challenges");
    tapButton("1 To 1");
    reply("topscores", longList());
    checkWords("challenge list");
}
