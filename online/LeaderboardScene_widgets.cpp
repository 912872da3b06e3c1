// The widget builders every online screen shares: labels, stretched
// pictures, edit boxes, labelled buttons and tab buttons. Positions are
// top-left ones (GraphicsBase), except the edit boxes' engine positions.
#include "online/LeaderboardScene.h"

#include "online/OnlineEditBox.h"
#include "online/OnlineWidgets.h"

namespace {

std::string picture(const char* name)
{
    return std::string(LeaderboardScene::pref) + name;
}

} // namespace

// Returns null when the label cannot be made, so callers test the result. The pointer does not own
// the label; it is good only while the scene's nodes hold it.
eng::Label* LeaderboardScene::addLabel1(float x, float y, const std::string& text,
                                        const std::string& font, float size, eng::Node* layer)
{
    eng::RefPtr<eng::Label> label = eng::Label::createWithSystemFont(text, font, size);
    if (!label) return nullptr;
    addLabel(x, y, label, layer);
    return label.get();
}

eng::NineSliceSprite* LeaderboardScene::addScaleGraphics(float x, float y, float w, float h,
                                                         const std::string& file, eng::Node* layer)
{
    return online::addScaleGraphics(*this, x, y, w, h, file, layer);
}

eng::EditBox* LeaderboardScene::addEditControl(float x, float y, const std::string& placeholder,
                                               float size, int maxLength)
{
    // The position is handed over unchanged as an engine position, counted from the bottom, so
    // callers working from the top pass the height minus y.
    eng::RefPtr<eng::EditBox> box =
        OnlineEditBox::make(eng::Size(570, 103), picture("editbox1.png"), eng::Vec2(x, y),
                            placeholder, size, maxLength, this);
    if (!box) return nullptr;
    // Each box takes the next z value, which places it above what was added with a lower one.
    addChild(box, zCounter++);
    return box.get();
}

eng::ImageButton* LeaderboardScene::addLabelButton(float x, float y,
                                                   eng::ImageButton::Callback callback,
                                                   const std::string& text, int tag,
                                                   std::vector<eng::RefPtr<eng::Node>>* list)
{
    (void)tag; // callers tag the button themselves
    // Writes the new label to lastButtonLabel, which callers must read before making another
    // button. The text size is the scene's present fontSize, so that has to be set beforehand, as
    // getCoinStoreLayer does.
    eng::ImageButton* button = online::addLabelButton(*this, pref, x, y, std::move(callback), text,
                                                      fontSize, nullptr, &lastButtonLabel);
    // Only the label goes into the list. A caller that wants the button there as well adds it from
    // the return value.
    if (list && lastButtonLabel) list->push_back(eng::RefPtr<eng::Node>(lastButtonLabel));
    return button;
}

eng::ImageButton* LeaderboardScene::addLabelButton2(float x, float y,
                                                    eng::ImageButton::Callback callback,
                                                    const std::string& text, int tag,
                                                    std::vector<eng::RefPtr<eng::Node>>* list)
{
    (void)tag;
    eng::ImageButton* button = addButton(x, y, picture("button1.png"), picture("buttonfocus1.png"),
                                         picture("buttondisabled1.png"), std::move(callback));
    // The picture is enlarged one and a half times; the label's offset and box below are fixed
    // numbers that go with this scale, so they should be changed together.
    if (button) button->setScale(1.5f);
    lastButtonLabel = online::addBoxLabel(*this, x + 73, y + 42, text, fontSize, eng::Size(220, 85),
                                          1, 1, online::kTextColor);
    // The text is fitted to 208, a little less than the label box's 220, which leaves a margin at
    // the sides.
    online::fitInside(lastButtonLabel, eng::Size(208, 100));
    if (list && lastButtonLabel) list->push_back(eng::RefPtr<eng::Node>(lastButtonLabel));
    return button;
}

eng::ImageButton* LeaderboardScene::addLabelButton1(float x, float y, float w, float h,
                                                    eng::ImageButton::Callback callback,
                                                    const std::string& text, int tag,
                                                    std::vector<eng::RefPtr<eng::Node>>* list)
{
    (void)tag;
    // The list is passed on instead of being filled here. lastButtonLabel is not passed, so after
    // this call it still refers to the label of an earlier button.
    return online::addTabButton(*this, pref, x, y, w, h, std::move(callback), text, fontSize, list);
}
