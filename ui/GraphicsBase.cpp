/*
 * Turns top-left design coordinates into engine positions and hangs pictures, buttons, labels,
 * dialogs and floating messages on a layer. The building blocks create a node, place it through
 * pictureCentre or labelCentre and attach it through addByRule, which picks the drawing order. One
 * of the initBase forms has to run first, because placement reads the height, scale and origin it
 * sets. It also decides whether the layer counts as full-screen, which the destructor checks
 * before it purges unused textures. Dialogs are tied to the layer below them by parentLayer.
 */
#include "ui/GraphicsBase.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Texture.h"
#include "engine/World.h"

#include <cmath>

const char* const GraphicsBase::fontName = "fonts/font.fnt";
const char* const GraphicsBase::BMfontName = "fonts/font.fnt";

namespace {
constexpr float kBitmapLabelDrop = 5; // bitmap labels sit this much below text labels
constexpr float kTextBubbleExtraRise = 50;
constexpr float kTextBubbleSeconds = 3.0f;
constexpr float kBMBubbleSeconds = 1.4f;
constexpr float kBMBubbleLongSeconds = 5.0f;
} // namespace

eng::RefPtr<GraphicsBase> GraphicsBase::create()
{
    return eng::createNode<GraphicsBase>();
}

// Sets up the engine layer alone: width and height stay 0 and the scales 1 until initBase or the
// caller sets them.
bool GraphicsBase::init()
{
    return eng::Layer::init();
}

GraphicsBase::~GraphicsBase()
{
    // Dialogs and rows skip the purge, and so does a layer destroyed when there is no current
    // World.
    if (!fullScreen_ || !eng::World::current()) return;
    // Children let go of their pictures first, so this screen's own count as unused.
    removeAllChildrenWithCleanup(true);
    eng::TextureCache::getInstance()->removeUnusedTextures();
}

bool GraphicsBase::initBase()
{
    if (!eng::Layer::init()) return false;
    setKeyboardEnabled(true);
    zCounter = 0;
    dialogShown = false;
    parentLayer = nullptr;
    auto* director = eng::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    width = visibleSize.width;
    height = visibleSize.height;
    screenWidth = static_cast<int>(width);
    screenHeight = static_cast<int>(height);
    // Makes up for the cut to whole units: a visible width of 800.5 gives screenWidth 800 and a
    // scaleX of about 0.9994, while a whole width gives 1. A zero width gets 1 as well, to avoid
    // dividing by it.
    scaleX = width > 0 ? screenWidth / width : 1.0f;
    scaleY = height > 0 ? screenHeight / height : 1.0f;
    fullScreen_ = true;
    return true;
}

bool GraphicsBase::initBase(float w, float h)
{
    if (!eng::Layer::init()) return false;
    setKeyboardEnabled(true);
    zCounter = 0;
    dialogShown = false;
    parentLayer = nullptr;
    auto* director = eng::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    screenWidth = static_cast<int>(w);
    screenHeight = static_cast<int>(h);
    // Layout works with the whole-number size, while the content size below keeps the fraction:
    // for w = 300.5, width is 300.
    width = static_cast<float>(screenWidth);
    height = static_cast<float>(screenHeight);
    scaleX = scaleY = 1;
    setContentSize(eng::Size(w, h));
    setAnchorPoint(eng::Vec2(0, 0));
    fullScreen_ = false;
    return true;
}

// Engine y grows upwards, hence height minus y. With scale 1, origin 0 and height 1280, a 100 x 50
// picture at (10, 20) has its centre at (60, 1235).
eng::Vec2 GraphicsBase::pictureCentre(float x, float y, eng::Size content) const
{
    return eng::Vec2(visibleOrigin.x + scaleX * (x + content.width / 2),
                     visibleOrigin.y + height - scaleY * (y + content.height / 2));
}

eng::Vec2 GraphicsBase::labelCentre(float x, float y) const
{
    return eng::Vec2(visibleOrigin.x + scaleX * x, visibleOrigin.y + height - scaleY * y);
}

void GraphicsBase::addByRule(const eng::RefPtr<eng::Node>& node, eng::Node* layer)
{
    // A failed create ends here and uses up no drawing order.
    if (!node) return;
    if (layer) {
        layer->addChild(node, static_cast<int>(layer->getChildrenCount()) + 1);
    } else {
        addChild(node, zCounter);
        ++zCounter;
    }
}

void GraphicsBase::addItem(const eng::RefPtr<eng::Node>& node, eng::Node* layer)
{
    addByRule(node, layer);
}

eng::Sprite* GraphicsBase::addGraphics(float x, float y, const std::string& file, eng::Node* layer)
{
    auto sprite = eng::Sprite::create(file);
    if (!sprite) sprite = eng::Sprite::create(); // an empty picture keeps the layout going
    sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sprite->setScaleX(scaleX);
    sprite->setScaleY(scaleY);
    sprite->setPosition(pictureCentre(x, y, sprite->getContentSize()));
    addByRule(sprite, layer);
    return sprite.get();
}

eng::ImageButton* GraphicsBase::addButton(float x, float y, const std::string& normal,
                                          const std::string& selected, const std::string& disabled,
                                          eng::ImageButton::Callback callback, eng::Node* layer)
{
    auto button = eng::ImageButton::create(normal, selected, disabled, std::move(callback));
    if (!button) return nullptr;
    button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    button->setPosition(pictureCentre(x, y, button->getContentSize()));
    auto group = eng::ButtonGroup::create({button});
    // With the group at the layer's origin, the button's own position counts as a layer position.
    group->setPosition(0, 0);
    addByRule(group, layer);
    return button.get();
}

void GraphicsBase::addLabel(float x, float y, const eng::RefPtr<eng::Label>& label,
                            eng::Node* layer)
{
    if (!label) return;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(labelCentre(x, y));
    addByRule(label, layer);
}

eng::Label* GraphicsBase::addLabel(float x, float y, const std::string& text,
                                   const std::string& font, float size, eng::Node* layer)
{
    (void)font; // every text label of the building blocks uses fontName
    auto label = eng::Label::createWithTTF(text, fontName, size, eng::Size(), 1, 0);
    if (!label) return nullptr;
    addLabel(x, y, label, layer);
    return label.get();
}

eng::Label* GraphicsBase::addBMLabel(float x, float y, const std::string& text, float size,
                                     eng::Node* layer)
{
    auto label = eng::Label::createWithBMFont(BMfontName, text, 1);
    if (!label) return nullptr;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Engine y points up, so subtracting moves the label down.
    label->setPosition(labelCentre(x, y) - eng::Vec2(0, kBitmapLabelDrop));
    addByRule(label, layer);
    // U is 40, so a size of 52 gives a scale of 1.3.
    label->setScale(size / U);
    return label.get();
}

// The dialog needs its size before this call, since its position is half this layer minus half the
// dialog: widths of 800 and 640 give x = 80. The integer halves keep the position on whole units.
void GraphicsBase::showDialogAtCenter(const eng::RefPtr<GraphicsBase>& dialog)
{
    if (!dialog) return;
    dialog->setPosition(static_cast<float>(screenWidth / 2 - dialog->screenWidth / 2),
                        static_cast<float>(screenHeight / 2 - dialog->screenHeight / 2));
    dialogShown = true;
    dialog->parentLayer = this;
    addChild(dialog, static_cast<int>(getChildrenCount()) + 1);
}

// Goes by parentLayer rather than by type alone, so rows and other GraphicsBase children whose
// parentLayer is not this layer do not count. The leaving dialog is skipped because it may still
// be in the child list.
bool GraphicsBase::hasDialogBesides(const eng::Node* leaving) const
{
    for (const eng::RefPtr<eng::Node>& child : getChildren()) {
        if (child.get() == leaving) continue;
        const auto* layer = dynamic_cast<const GraphicsBase*>(child.get());
        if (layer && layer->parentLayer == this) return true;
    }
    return false;
}

// Expects a label that is already placed and attached, lets it rise and then has it removed. The
// callback holds this layer as a plain pointer, so the label must not outlive the layer, and
// callers must not rely on the returned pointer once the duration is over.
eng::Label* GraphicsBase::messageBubble(const eng::RefPtr<eng::Label>& label, float duration,
                                        float rise)
{
    if (!label) return nullptr;
    GraphicsBase* self = this;
    label->runAction(eng::Sequence::create(
        {eng::MoveBy::create(duration, eng::Vec2(0, rise)),
         eng::CallFuncN::create([self](eng::Node* node) { self->removeMessageBubble(node); })}));
    return label.get();
}

eng::Label* GraphicsBase::showMessageBubble(float x, float y, const std::string& text, float size,
                                            float dy)
{
    auto label = eng::Label::createWithTTF(text, fontName, size, eng::Size(), 1, 0);
    if (!label) return nullptr;
    addLabel(x, y, label);
    return messageBubble(label, kTextBubbleSeconds, dy + kTextBubbleExtraRise);
}

eng::Label* GraphicsBase::showMessageBubbleBM(float x, float y, const std::string& text, float size,
                                              float dy)
{
    eng::Label* label = addBMLabel(x, y, text, size);
    if (!label) return nullptr;
    return messageBubble(eng::RefPtr<eng::Label>(label), kBMBubbleSeconds, dy);
}

eng::Label* GraphicsBase::showMessageBubbleBMLong(float x, float y, const std::string& text,
                                                  float size, float dy)
{
    eng::Label* label = addBMLabel(x, y, text, size);
    if (!label) return nullptr;
    return messageBubble(eng::RefPtr<eng::Label>(label), kBMBubbleLongSeconds, dy);
}

void GraphicsBase::removeMessageBubble(eng::Node* node)
{
    if (node) node->removeFromParent();
}
