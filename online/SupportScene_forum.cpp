// SupportScene: the Forum screen (pages of 10 messages, "<<" and ">>"), its
// rows, and the post dialog over it (message type 1).
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"
#include "online/SupportScene.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/World.h"

namespace {
constexpr int kForumType = 1;
constexpr eng::Color3B kBlue = online::kNameColor;
// A row: the name keeps to its own column, from the left edge up to where
// the message (580 wide, centred at 480) begins.
constexpr float kRowPadding = 15;
// 480 - 290 - 15 - 5 = 170: the name runs from 15 to 185, and 5 stay free before the message at
// 190.
constexpr float kNameColumn = 480 - 580 / 2 - kRowPadding - 5;

using eng::notifications;
} // namespace

// Builds the forum on the tab's first visit and then asks for the page at pageIndex, still 0 from
// getBackGroundLayer. Rows come later through messageList, so the table starts empty under the
// loading text.
online::ItemList SupportScene::getListLayer(int id)
{
    (void)id;
    online::ItemList items;
    const std::string p = pref;
    rowWidth = 770;
    rowHeight = 125;
    items.push_back(eng::RefPtr<eng::Node>(
        online::addScaleGraphics(*this, W() / 2 - 450, 123, 900, H() - 125, p + "board.png")));
    items.push_back(eng::RefPtr<eng::Node>(
        online::addScaleGraphics(*this, W() / 2 - 385, 135, 770, 65, p + "popupheader.png")));
    items.push_back(eng::RefPtr<eng::Node>(
        online::addBoxLabel(*this, W() / 2 + 100, 170, "Messages", U * 0.9f, eng::Size(300, 65), 0,
                            1, eng::Color3B::white())));
    loadingLabel = online::addTextLabel(*this, W() / 2, H() / 2, "Loading messages...", U * 0.8f,
                                        eng::Color3B::red());
    items.push_back(eng::RefPtr<eng::Node>(loadingLabel));
    // Emptied before the table exists, since the table asks this layer for its rows and their
    // size; rowWidth and rowHeight are set above for the same reason.
    messageList.clear();
    serverMessages_ = 0;

    auto view = eng::TableView::create(this, eng::Size(770, H() - 447));
    if (view) {
        view->setDelegate(this);
        view->setVerticalFillOrder(eng::TableView::FillOrder::TopDown);
        view->setPosition(W() / 2 - 385, 240);
        addItem(view);
        view->reloadData();
        table = view.get();
        items.push_back(view);
    }

    const float y = H() - 220;
    prevButton = addLabelButton(W() / 2 - 165, y, &SupportScene::prevCallback, "<<", &items);
    nextButton = addLabelButton(W() / 2 + 35, y, &SupportScene::nextCallback, ">>", &items);
    addLabelButton(W() / 2 + 235, y, &SupportScene::postMessageCallback, "Post", &items);
    // The first page has nothing before it; nextCallback enables the button again.
    if (prevButton) prevButton->setEnabled(false);
    // Sent last, so that the label, the table and the paging buttons are in place before a reply
    // is handled.
    requestPage();
    return items;
}

void SupportScene::requestPage()
{
    getMessages(gameData::supportID, kForumType, 0, pageIndex, kPageSize);
}

// Steps by what the server delivered, not by the rows in the list: 10 delivered and 2 posted here
// make 12 rows, yet pageIndex goes from 0 to 10. With serverMessages_ at 0 the same index is asked
// for again.
void SupportScene::nextCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    // Messages posted here since the page came are not on the server's page.
    pageIndex += serverMessages_;
    if (loadingLabel) loadingLabel->setString("Loading messages...");
    requestPage();
    if (prevButton) prevButton->setEnabled(true);
}

void SupportScene::prevCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    // Goes back by a full page whatever the shown page held: 20 becomes 10, and 7 is held at 0
    // instead of turning negative. Reaching 0 disables the button.
    pageIndex = std::max(0, pageIndex - kPageSize);
    if (pageIndex == 0 && prevButton) prevButton->setEnabled(false);
    if (loadingLabel) loadingLabel->setString("Loading messages...");
    requestPage();
}

size_t SupportScene::numberOfCellsInTableView(eng::TableView* view)
{
    (void)view;
    return messageList.size();
}

eng::Size SupportScene::tableCellSizeForIndex(eng::TableView* view, size_t idx)
{
    (void)view, (void)idx;
    return eng::Size(rowWidth, rowHeight);
}

eng::RefPtr<eng::TableViewCell> SupportScene::tableCellAtIndex(eng::TableView* view, size_t idx)
{
    eng::RefPtr<eng::TableViewCell> cell = view ? view->dequeueCell() : nullptr;
    if (!cell) cell = eng::TableViewCell::create();
    // A reused cell still carries the stripe and labels of its former row, which would show
    // through the new ones.
    cell->removeAllChildrenWithCleanup(true);
    // An index past the list gets a blank cell, as the row is dereferenced next.
    if (idx >= messageList.size()) return cell;
    const supportmessage& m = *messageList[idx];

    const std::string p = pref;
    auto stripe =
        eng::NineSliceSprite::create(p + (idx % 2 ? "liststripe1.png" : "liststripe2.png"));
    // Added before the labels so that it lies under them, and anchored at its corner so that it
    // covers the cell from (0, 0).
    if (stripe) {
        stripe->setPreferredSize(eng::Size(rowWidth, rowHeight));
        stripe->setAnchorPoint(eng::Vec2(0, 0));
        stripe->setPosition(0, 0);
        cell->addChild(stripe);
    }
    // Created empty but with its box, because OnlineText::fit measures the text against that box
    // to decide where to cut.
    auto name = eng::Label::createWithTTF("", online::kFont, U * 0.7f,
                                          eng::Size(kNameColumn, rowHeight), 0, 1);
    if (name) {
        // Other players' texts: plain text, cut to what the row shows.
        OnlineText::fit(name.get(), m.name + " >");
        name->setColor(kBlue);
        name->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        name->setPosition(kRowPadding + kNameColumn / 2, rowHeight / 2);
        cell->addChild(name);
    }
    // The message starts where its 580-wide column starts (190 along the
    // row) and keeps the row's padding at its right end.
    constexpr float kMessageLeft = 480 - 580 / 2;
    // 770 - 190 - 15 = 565, which puts the label's centre at 190 + 282.5 = 472.5.
    const float messageWidth = rowWidth - kMessageLeft - kRowPadding;
    auto text = eng::Label::createWithTTF("", online::kFont, U * 0.7f,
                                          eng::Size(messageWidth, rowHeight), 0, 1);
    if (text) {
        OnlineText::fit(text.get(), m.message);
        text->setColor(online::kTextColor);
        text->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        text->setPosition(kMessageLeft + messageWidth / 2, rowHeight / 2);
        cell->addChild(text);
    }
    return cell;
}

void SupportScene::postMessageCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    // Posting needs an account, so the dialog waits: kOpenPostDialog is what a good login then
    // goes on to do.
    if (gameData::getData()->pid.empty()) {
        openLoginDialog(kOpenPostDialog);
        return;
    }
    openPostDialog();
}

void SupportScene::openPostDialog()
{
    // Must be set before create(), whose init() would otherwise build a second tabbed frame. It
    // stays 1 while the dialog is open; closeDlgCallback sets it back, and the failure branch
    // below does so when there is no dialog to close.
    ScreenView = 1;
    eng::RefPtr<SupportScene> dialog = create();
    if (!dialog) {
        ScreenView = 0;
        return;
    }
    dialog->getPostMessageLayer();
    showDialogAtCenter(dialog);
}

// Runs on the second SupportScene, so messageBox and statusLabel here are the dialog's own fields
// and the frame's feedback box keeps its text. isPostDialog_ makes the back key close only this
// layer.
void SupportScene::getPostMessageLayer()
{
    isPostDialog_ = true;
    observeReplies();
    const std::string p = pref;
    online::addScaleGraphics(*this, W() / 2 - 450, 123, 900, H() - 125, p + "board.png");
    online::addBoxLabel(*this, W() / 2, 180, "Post game tips tricks in forum", U,
                        eng::Size(600, 150), 1, 1, online::kHeadingColor);
    messageBox =
        addEditControlSupport(W() / 2, H() / 2 + 200, "Tap to Enter Message", U * 0.5f, kPostChars);
    // The font size is cut to a whole number: a U of 45 gives 22, not 22.5.
    statusLabel =
        online::addTextLabel(*this, W() / 2 - 150, 600, "",
                             static_cast<float>(static_cast<int>(U * 0.5f)), eng::Color3B::red());
    addLabelButton(W() / 2, 650, &SupportScene::postMessageDlgCallback, "Post", nullptr);
    addLabelButton(W() / 2 + 210, 650, &SupportScene::closeDlgCallback, "Close", nullptr);

    // Modal: its own buttons and box are asked first; no other touch reaches
    // the screen under it (its tabs stay out of reach).
    modalListener_ = eng::TouchListener::create();
    modalListener_->swallowTouches = true;
    modalListener_->onTouchBegan = [](eng::Touch*) { return true; };
    addTouchListener(modalListener_);
}

void SupportScene::postMessageDlgCallback(eng::Ref* sender)
{
    (void)sender;
    if (!acceptPress()) return;
    // An empty box sends nothing and leaves the dialog open.
    if (!messageBox || messageBox->getText().empty()) return;
    const std::string text = messageBox->getText();
    createMessage(gameData::supportID, gameData::getData()->pid, kForumType, 0, text);
    // Sent at once, without waiting for the server's reply, so the frame below shows the new row
    // immediately. The frame registers for this in getBackGroundLayer, which the dialog does not
    // run.
    notifications().postNotification(notify::kForumPosted, text);
}

void SupportScene::closeDlgCallback(eng::Ref* sender)
{
    (void)sender;
    // Tested here instead of through acceptPress, which would play the "positive" sound.
    if (dialogShown) return;
    gameSound::playEffect("negative");
    eng::RefPtr<SupportScene> keep(this); // until the end of this call
    // Gives the frame its buttons back; while this is true its acceptPress refuses every press.
    if (parentLayer) parentLayer->dialogShown = false;
    ScreenView = 0;
    stopObservingReplies();
    // The tree may have held the last other reference, so the write to parentLayer after this
    // relies on `keep`.
    removeFromParent();
    parentLayer = nullptr;
}

void SupportScene::forumMessagePosted(const eng::NotificationCenter::Object& object)
{
    // A notification without text has nothing to show, and a post dialog has no list of its own.
    if (!object || isPostDialog_) return;
    auto m = supportmessage::create(online::plainText(*object, kPostChars),
                                    online::plainText(gameData::getData()->name, kNameChars));
    // New posts go to the top. serverMessages_ is left alone on purpose, as nextCallback must step
    // over the server's messages only.
    messageList.insert(messageList.begin(), m);
    // There is no table until the Forum screen has been built, or when it could not be created.
    if (table) table->reloadData();
}
