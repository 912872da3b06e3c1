// The widget builders every online screen shares: labels, stretched
// pictures, edit boxes, labelled buttons and tab buttons. Positions are
// top-left ones (GraphicsBase), except the edit boxes' engine positions.
#include "online/LeaderboardScene.h"

namespace {

std::string picture(const char* name)
{
    return std::string(LeaderboardScene::pref) + name;
}

} // namespace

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
    eng::RefPtr<eng::NineSliceSprite> sprite = eng::NineSliceSprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPreferredSize(eng::Size(w, h));
    sprite->setScaleX(scaleX);
    sprite->setScaleY(scaleY);
    sprite->setPosition(pictureCentre(x, y, eng::Size(w, h)));
    addItem(sprite, layer);
    return sprite.get();
}

eng::EditBox* LeaderboardScene::addEditControl(float x, float y, const std::string& placeholder,
                                               float size, int maxLength)
{
    eng::RefPtr<eng::EditBox> box =
        eng::EditBox::create(eng::Size(570, 103), picture("editbox1.png"));
    if (!box) return nullptr;
    box->setPosition(eng::Vec2(x, y));
    box->setFont(kTextFont, size);
    box->setFontColor(eng::Color3B::black());
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFont(kTextFont, size * 0.75f);
    box->setPlaceholderFontColor(eng::Color3B::black());
    box->setMaxLength(maxLength);
    box->setReturnType(eng::EditBox::ReturnType::Done);
    box->setInputFlag(eng::EditBox::InputFlag::InitialCapsSentence);
    box->setDelegate(this);
    addChild(box, zCounter++);
    return box.get();
}

eng::Label* LeaderboardScene::makeButtonLabel(float x, float y, float w, float h,
                                              const std::string& text)
{
    eng::RefPtr<eng::Label> label =
        eng::Label::createWithSystemFont(text, kTextFont, fontSize, eng::Size(w, h), 1, 1);
    if (!label) return nullptr;
    label->setColor(eng::Color3B::black());
    addLabel(x, y, label);
    return label.get();
}

eng::ImageButton* LeaderboardScene::addLabelButton(float x, float y,
                                                   eng::ImageButton::Callback callback,
                                                   const std::string& text, int tag,
                                                   std::vector<eng::RefPtr<eng::Node>>* list)
{
    (void)tag; // callers tag the button themselves
    eng::ImageButton* button = addButton(x, y, picture("button1.png"), picture("buttonfocus1.png"),
                                         picture("buttondisabled1.png"), std::move(callback));
    lastButtonLabel = makeButtonLabel(x + 80, y + 42, 160, 85, text);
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
    if (button) button->setScale(1.5f);
    lastButtonLabel = makeButtonLabel(x + 73, y + 42, 220, 85, text);
    if (list && lastButtonLabel) list->push_back(eng::RefPtr<eng::Node>(lastButtonLabel));
    return button;
}

eng::ImageButton* LeaderboardScene::addLabelButton1(float x, float y, float w, float h,
                                                    eng::ImageButton::Callback callback,
                                                    const std::string& text, int tag,
                                                    std::vector<eng::RefPtr<eng::Node>>* list)
{
    (void)tag;
    const std::string chosen = picture("button1.png");
    eng::ImageButton* button =
        addButton(x, y, picture("button3.png"), chosen, chosen, std::move(callback));
    eng::Label* label = makeButtonLabel(x + w / 2, y + h / 2, w, h * 1.5f, text);
    if (list && label) list->push_back(eng::RefPtr<eng::Node>(label));
    return button;
}
