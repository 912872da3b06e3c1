// The ranking lists: building a list tab, its table's rows, the two list
// requests and the list replies.
#include "online/LeaderboardScene.h"

#include "app/ReplyBody.h"
#include "app/gameData.h"
#include "engine/TextFormat.h"
#include "host/JSONX.h"
#include "host/JsonText.h"
#include "host/javaInvoke.h"
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Twice the 365 by which the table starts left of the screen's centre, so the rows sit centred.
// The x positions in tableCellAtIndex are measured along this width and have to be changed with
// it.
constexpr float kCellWidth = 730, kCellHeight = 65;
// What a row shows of a player's texts, at most (the submission screen's box lengths).
constexpr size_t kNameChars = 20, kPlaceChars = 16;

std::string picture(const char* name)
{
    return std::string(LeaderboardScene::pref) + name;
}

// A text member of a list entry; another type reads as empty.
std::string entryText(const rapidjson::Value& entry, const char* name, size_t maxChars)
{
    auto it = entry.FindMember(name);
    if (it == entry.MemberEnd() || !it->value.IsString()) return {};
    // The length is passed along so that a zero byte inside the text does not cut it short before
    // plainText sees it.
    return online::plainText(std::string(it->value.GetString(), it->value.GetStringLength()),
                             maxChars);
}

// A score written as text ("scr"); a number is read too. Anything that is
// not a finite number reads as 0.
float entryScore(const rapidjson::Value& entry)
{
    auto it = entry.FindMember("scr");
    if (it == entry.MemberEnd()) return 0;
    double value = 0;
    // strtod reads the number a text starts with: "120 pts" gives 120, and "abc" gives 0.
    if (it->value.IsString())
        value = std::strtod(it->value.GetString(), nullptr);
    else if (it->value.IsNumber())
        value = it->value.GetDouble();
    // The bound keeps the cast inside float's range and the row's text to about 30 digits. A float
    // holds whole scores exactly up to 16777216; larger ones may be rounded.
    return std::isfinite(value) && std::fabs(value) < 1e30 ? static_cast<float>(value) : 0.0f;
}

} // namespace

// Builds the tab's widgets, queues the tab in listsAsked, sends its request and returns without
// waiting. The rows come later, when listReply finds the tab again by its id.
std::vector<eng::RefPtr<eng::Node>> LeaderboardScene::getListLayer(int id)
{
    std::vector<eng::RefPtr<eng::Node>> items;
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    // The builders' results are tested for null here, so what keep adds to the returned list is
    // never null.
    const auto keep = [&items](eng::Node* node) {
        if (node) items.push_back(eng::RefPtr<eng::Node>(node));
    };
    keep(addScaleGraphics(W / 2 - 450, 123, 900, H - 125, picture("board.png")));
    keep(addGraphics(W / 2 - 365, 135, picture("popupheader.png")));

    struct Heading {
        const char* text;
        float width, x;
    };
    // W / 2 - 365 is also the table's x, so the offsets 200, 300 and 600 are measured from the
    // same edge as the columns of a row.
    const Heading headings[] = {
        {"Score", 300, W / 2 - 365 + 200},
        {"Player", 200, W / 2 - 365 + 300},
        {"City / Country", 300, W / 2 - 365 + 600},
    };
    for (const Heading& h : headings) {
        eng::RefPtr<eng::Label> label = eng::Label::createWithSystemFont(
            h.text, kTextFont, fontSize, eng::Size(h.width, 65), 0, 1);
        if (!label) continue;
        label->setColor(online::kTextColor);
        addLabel(h.x, 170, label);
        keep(label.get());
    }

    ListScreen& list = lists[id];
    // A tab built again starts empty, and rows of its previous list do not show under "Loading
    // info...".
    list.rows.clear();
    list.loadingLabel = addLabel1(W / 2, H / 2, "Loading info...", kTextFont, fontSize);
    if (list.loadingLabel) list.loadingLabel->setColor(online::kTextColor);
    keep(list.loadingLabel);

    eng::RefPtr<eng::TableView> table =
        eng::TableView::create(this, eng::Size(kCellWidth, H - 457));
    if (table) {
        table->setDelegate(this);
        table->setVerticalFillOrder(eng::TableView::FillOrder::TopDown);
        table->setPosition(eng::Vec2(W / 2 - 365, 250));
        addChild(table, zCounter++);
        // list.table is not set to this table yet, so listOf does not find it and the first load
        // has no rows.
        table->reloadData();
        // A plain pointer that listOf compares to tell the tabs' tables apart. The scene, as the
        // parent, and the returned items are what hold the table.
        list.table = table.get();
        keep(table.get());
    }

    list.rankLabel = addLabel1(W / 3, H - 195, "MY RANK: ", kTextFont, fontSize);
    if (list.rankLabel) list.rankLabel->setColor(online::kTextColor);
    keep(list.rankLabel);

    keep(addLabelButton(
        W / 2 + 195, H - 240, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0, &items));

    const gameData* data = gameData::getData();
    // One entry for each request sent, under the same command, or later replies would go to the
    // wrong tab. Opening Today and then Week queues 1, 2 under "topscores", and the first reply
    // fills Today.
    listsAsked[id == kRichest ? "richest" : "topscores"].push_back(id);
    // Today and Week differ in the report they ask for; the players ahead and All Time both ask
    // for "all" and differ in the last argument.
    switch (id) {
    case kToday:
        getTopScorer(gameData::gameName, 10, 0, "daily", data->devid, 1);
        break;
    case kWeek:
        getTopScorer(gameData::gameName, 10, 0, "weekly", data->devid, 1);
        break;
    case kAhead:
        getTopScorer(gameData::gameName, 10, 0, "all", data->devid, 2);
        break;
    case kRichest:
        getRichestList(data->pid);
        break;
    default:
        getTopScorer(gameData::gameName, 10, 0, "all", data->devid, 1);
        break;
    }
    return items;
}

LeaderboardScene::ListScreen* LeaderboardScene::listOf(const eng::TableView* table)
{
    // The result points into the map and is good only as long as that tab's entry stays there.
    for (auto& [id, list] : lists)
        if (list.table == table) return &list;
    return nullptr;
}

std::vector<eng::RefPtr<score>> LeaderboardScene::rowsOf(int id) const
{
    // find instead of [], so asking about a tab that was not built does not create an entry. The
    // returned vector is a copy, but its score objects are shared with the list.
    auto it = lists.find(id);
    return it == lists.end() ? std::vector<eng::RefPtr<score>>{} : it->second.rows;
}

size_t LeaderboardScene::numberOfCellsInTableView(eng::TableView* table)
{
    const ListScreen* list = listOf(table);
    // A table no tab has recorded counts as empty, which getListLayer relies on for its first
    // reloadData.
    return list ? list->rows.size() : 0;
}

eng::Size LeaderboardScene::tableCellSizeForIndex(eng::TableView* table, size_t idx)
{
    (void)table, (void)idx;
    return eng::Size(kCellWidth, kCellHeight);
}

eng::RefPtr<eng::TableViewCell> LeaderboardScene::tableCellAtIndex(eng::TableView* table,
                                                                   size_t idx)
{
    eng::RefPtr<eng::TableViewCell> cell = table ? table->dequeueCell() : nullptr;
    if (!cell) cell = eng::TableViewCell::create();
    // A reused cell still carries the stripe, medal and labels of the row it showed before;
    // without this the new ones would pile up on them.
    cell->removeAllChildrenWithCleanup(true);
    const ListScreen* list = listOf(table);
    if (!list || idx >= list->rows.size()) return cell; // a row the list no longer has
    const score& row = *list->rows[idx];

    // Rows alternate two shades; the player's own entry (the name, city and
    // country this device posts) is framed in gold.
    const gameData* data = gameData::getData();
    // Matched by text, not by pid, so another player with the same three texts is framed too.
    // Without a stored name no row counts as own, not even one whose texts are all empty.
    const bool own = !data->name.empty() && row.name == data->name && row.city == data->city &&
                     row.country == data->country;
    const char* stripeName =
        own ? "liststripeown.png" : (idx % 2 == 0 ? "liststripe2.png" : "liststripe1.png");
    eng::RefPtr<eng::Sprite> stripe = eng::Sprite::create(picture(stripeName));
    if (stripe) {
        stripe->setAnchorPoint(eng::Vec2(0, 0));
        stripe->setPosition(eng::Vec2(0, 0));
        cell->addChild(stripe);
    }
    // The first three ranks sit on gold, silver and bronze.
    if (idx < 3) {
        static constexpr const char* kMedals[3] = {"medal1.png", "medal2.png", "medal3.png"};
        if (eng::RefPtr<eng::Sprite> medal = eng::Sprite::create(picture(kMedals[idx]))) {
            medal->setPosition(eng::Vec2(20, 32));
            cell->addChild(medal);
        }
    }
    const float size = F * 0.7f;
    // Numbers in the game's font, players' own words in one that has every script.
    const auto text = [&](const std::string& value, eng::Size box, int hAlign, float x,
                          const char* font, eng::Color3B color) {
        // Created empty: the value reaches the label through OnlineText::fit, once the box and
        // font are set.
        eng::RefPtr<eng::Label> label =
            eng::Label::createWithSystemFont("", font, size, box, hAlign, 1);
        if (!label) return;
        label->setColor(color);
        OnlineText::fit(label.get(), value, 1);
        // The rank, the one column without a box: two digits keep to the 40
        // around its centre, as one digit does on its medal.
        if (box.width == 0) online::fitInside(label.get(), eng::Size(38, 65));
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setPosition(eng::Vec2(x, 32));
        cell->addChild(label);
    };
    // Room for the longest 64-bit index: 20 digits, the dot and the closing zero make 22.
    char rank[24];
    std::snprintf(rank, sizeof rank, "%zu.", idx + 1);
    text(rank, eng::Size(), 1, 20, kTextFont, online::kTextColor);
    text(eng::textFormat("%.0f", row.value), eng::Size(240, 65), 0, 170, kTextFont,
         idx < 3 ? online::kRankColors[idx] : online::kTextColor);
    // x is the centre of the box: 200 wide at 350 covers 250 to 450, which leaves 10 before the
    // place column.
    text(row.name, eng::Size(200, 65), 0, 350, online::kFont, online::kTextColor);
    // A player who gave no place gets a blank column, not a lone " / ".
    const bool noPlace = row.city.empty() && row.country.empty();
    // The place column starts 460 along the row and ends 10 before the row does.
    text(noPlace ? std::string() : row.city + " / " + row.country, eng::Size(260, 65), 0, 590,
         online::kFont, online::kTextColor);
    return cell;
}

// --- requests ---

void LeaderboardScene::getTopScorer(const std::string& game, int count, int asc,
                                    const std::string& report, const std::string& did, int cat)
{
    JSONX body;
    body.add("game", game);
    body.add("report", report);
    body.add("did", did);
    body.addInt("count", count);
    body.addInt("asc", asc);
    body.addInt("cat", cat);
    // listReply looks up the waiting tab by the reply's command, so this name must stay equal to
    // the key getListLayer queues under.
    send("topscores", "/Score.svc/Rest/topscores", body.getJSON());
}

void LeaderboardScene::getRichestList(const std::string& pid)
{
    JSONX body;
    body.add("pid", pid);
    // A command of its own, so these replies have their own queue and cannot be mixed up with
    // those of "topscores".
    send("richest", "/users.svc/Rest/richest", body.getJSON());
}

// --- replies ---

void LeaderboardScene::listReply(const ServerReply& reply)
{
    // Done before the first return, so that a failed reply, or one no tab waits for, is taken off
    // as well.
    takeOutstanding(reply.command);
    // The tab that asked first waits for this reply.
    std::deque<int>& asked = listsAsked[reply.command];
    // Every observing instance sees the reply, so it may answer a request this one never made.
    if (asked.empty()) return;
    const int id = asked.front();
    // Removed before the outcome is known, because a failed reply uses up its turn too. With 1, 2
    // waiting and the first reply failed, Today shows the error and the next reply still goes to
    // Week.
    asked.pop_front();
    auto found = lists.find(id);
    if (found == lists.end()) return;
    ListScreen& list = found->second;
    if (!reply.succeeded() || backgroundMode) {
        // Only the loading line changes; rows the tab already has stay.
        if (!backgroundMode) list.showError("Error! while retrieving list");
        return;
    }
    rapidjson::Document doc;
    const bool parsed = parseJson(doc, reply.data);
    // Stays empty when the data is not a JSON object with a "list" array; the tab then shows an
    // empty table, not the error line.
    std::vector<eng::RefPtr<score>> rows;
    if (parsed && doc.IsObject()) {
        auto entries = doc.FindMember("list");
        if (entries != doc.MemberEnd() && entries->value.IsArray()) {
            for (const rapidjson::Value& entry : entries->value.GetArray()) {
                // FindMember in the helpers needs an object. A skipped entry leaves no gap in the
                // ranks, since a row's number is its position among the rows kept.
                if (!entry.IsObject()) continue;
                eng::RefPtr<score> row = score::create();
                row->name = entryText(entry, "name", kNameChars);
                row->pid = entryText(entry, "pid", 64);
                row->city = entryText(entry, "city", kPlaceChars);
                row->country = entryText(entry, "cont", kPlaceChars);
                row->value = entryScore(entry);
                rows.push_back(row);
            }
        }
    }
    // The reply replaces what the tab showed.
    list.rows = std::move(rows);
    // After the rows are in place, since the table asks this class for their count and cells.
    if (list.table) list.table->reloadData();
    const std::string rank = online::plainText(ReplyBody(reply.data).text("rank"), 24);
    // A reply without a rank leaves the label as it was.
    if (!rank.empty() && list.rankLabel) OnlineText::fit(list.rankLabel, "MY RANK: " + rank);
    if (list.loadingLabel) list.loadingLabel->setString("");
}
