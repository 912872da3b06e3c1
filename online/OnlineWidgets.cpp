/*
 * Makes the pictures, captions and buttons of the online screens and places them on a
 * GraphicsBase, which receives the nodes through addItem, addLabel or addButton. The button
 * builders work in steps: picture button first, caption over it, then fitInside to shrink the
 * caption, and last both nodes go into the caller's ItemList so that setVisible can switch them
 * together. Nothing is kept here between calls; the returned plain pointers rely on the node tree
 * or a list for their lifetime. plainText stands apart and works on strings alone.
 */
#include "online/OnlineWidgets.h"

#include "engine/FontMetrics.h"

#include <algorithm>

namespace online {

namespace {
// The label box of a 160 x 85 button, and where its centre sits on it.
constexpr float kButtonLabelW = 160, kButtonLabelH = 85;
// Half of 160 and of 85, the latter rounded down from 42.5.
constexpr float kButtonLabelDx = 80, kButtonLabelDy = 42;
} // namespace

eng::NineSliceSprite* addScaleGraphics(GraphicsBase& base, float x, float y, float w, float h,
                                       const std::string& picture, eng::Node* layer)
{
    auto sprite = eng::NineSliceSprite::create(picture);
    if (!sprite) return nullptr;
    sprite->setPreferredSize(eng::Size(w, h));
    // Centre anchor, because the position set next is the picture's centre, worked out from its
    // top-left corner.
    sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sprite->setPosition(base.pictureCentre(x, y, eng::Size(w, h)));
    base.addItem(sprite, layer);
    return sprite.get();
}

eng::Label* addBoxLabel(GraphicsBase& base, float x, float y, const std::string& text, float size,
                        eng::Size box, int hAlign, int vAlign, eng::Color3B color)
{
    auto label = eng::Label::createWithTTF(text, kCaptionFont, size, box, hAlign, vAlign);
    if (!label) return nullptr;
    label->setColor(color);
    base.addLabel(x, y, label);
    return label.get();
}

eng::Label* addTextLabel(GraphicsBase& base, float x, float y, const std::string& text, float size,
                         eng::Color3B color)
{
    return addBoxLabel(base, x, y, text, size, eng::Size(), 1, 1, color);
}

eng::ImageButton* addLabelButton(GraphicsBase& base, const std::string& pref, float x, float y,
                                 eng::ImageButton::Callback callback, const std::string& text,
                                 float fontSize, ItemList* list, eng::Label** label)
{
    eng::ImageButton* button = base.addButton(x, y, pref + "button1.png", pref + "buttonfocus1.png",
                                              pref + "buttondisabled1.png", std::move(callback));
    eng::Label* caption = addBoxLabel(base, x + kButtonLabelDx, y + kButtonLabelDy, text, fontSize,
                                      eng::Size(kButtonLabelW, kButtonLabelH), 1, 1, kTextColor);
    // The face of the button, above its lip.
    fitInside(caption, eng::Size(kButtonLabelW - 12, kButtonLabelH - 12));
    if (list) {
        if (button) list->push_back(eng::RefPtr<eng::Node>(button));
        if (caption) list->push_back(eng::RefPtr<eng::Node>(caption));
    }
    // Written even when the caption could not be made, so the caller's pointer becomes null
    // instead of keeping an old value.
    if (label) *label = caption;
    return button;
}

eng::ImageButton* addTabButton(GraphicsBase& base, const std::string& pref, float x, float y,
                               float w, float h, eng::ImageButton::Callback callback,
                               const std::string& text, float fontSize, ItemList* list)
{
    eng::ImageButton* button = base.addButton(x, y, pref + "button3.png", pref + "button1.png",
                                              pref + "button1.png", std::move(callback));
    if (button) {
        // The tab pictures are drawn to the tab's size.
        const eng::Size own = button->getContentSize();
        // A picture without a size would divide by zero. Otherwise each axis is stretched on its
        // own: a 100 wide picture on a 207 wide tab gets scale 2.07.
        if (own.width > 0 && own.height > 0) {
            button->setScaleX(w / own.width);
            button->setScaleY(h / own.height);
        }
        button->setPosition(base.pictureCentre(x, y, eng::Size(w, h)));
    }
    // The label box is taller than the tab, but the limit that counts is the room given to
    // fitInside: a 207 x 104 tab has a 156 tall box and only 195 x 92 of room.
    eng::Label* caption = addBoxLabel(base, x + w / 2, y + h / 2, text, fontSize,
                                      eng::Size(w, 1.5f * h), 1, 1, kTextColor);
    fitInside(caption, eng::Size(w - 12, h - 12));
    if (list) {
        if (button) list->push_back(eng::RefPtr<eng::Node>(button));
        if (caption) list->push_back(eng::RefPtr<eng::Node>(caption));
    }
    return button;
}

void setTabCurrent(eng::ImageButton* tab, const std::string& pref, bool current)
{
    if (!tab) return;
    // A tab shows the other picture while pressed: the current one lights
    // button3 under the finger, the others button1.
    tab->setNormalImage(pref + (current ? "button1.png" : "button3.png"));
    tab->setSelectedImage(pref + (current ? "button3.png" : "button1.png"));
}

void setVisible(const ItemList& items, bool visible)
{
    for (const auto& node : items)
        if (node) node->setVisible(visible);
}

// Measures the lines again after each step, since a smaller font can also wrap differently. From
// 30 with the floor at 20 the sizes are 27, 24.3 and 21.87; the next, 19.68, is under the floor,
// so the loop ends there even if the text still does not fit.
void fitInside(eng::Label* label, eng::Size room, float minSize)
{
    if (!label) return;
    const auto fits = [&] {
        float widest = 0;
        for (const eng::TextLine& line : label->lines())
            widest = std::max(widest, line.width);
        const float tall = label->lineHeight() * static_cast<float>(label->lines().size());
        return widest <= room.width && tall <= room.height;
    };
    float size = label->style().size;
    while (!fits() && size * 0.9f >= minSize) {
        size *= 0.9f;
        label->setFontSize(size);
    }
}

void fitOnOneLine(eng::Label* label, float minSize)
{
    if (!label) return;
    float size = label->style().size;
    // The next size is tested before it is taken, so this loop does not go below minSize; a text
    // that still wraps there stays wrapped.
    while (label->lines().size() > 1 && size * 0.9f >= minSize) {
        size *= 0.9f;
        label->setFontSize(size);
    }
}

// Counts code points after filtering, not bytes: dropped characters use up none of maxChars, and
// the cut cannot split a UTF-8 sequence.
std::string plainText(const std::string& raw, size_t maxChars)
{
    std::u32string chars = eng::utf8Decode(raw);
    std::u32string out;
    out.reserve(std::min(chars.size(), maxChars));
    for (char32_t c : chars) {
        if (out.size() >= maxChars) break;
        // These three must be caught first, because the range test below drops everything under
        // 0x20. Each is replaced on its own, so "\r\n" becomes two spaces. The last range dropped,
        // 0xD800 to 0xDFFF, holds the surrogates, which are not valid in UTF-8.
        if (c == U'\n' || c == U'\r' || c == U'\t') {
            out.push_back(U' ');
        } else if (c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !(c >= 0xD800 && c < 0xE000)) {
            out.push_back(c);
        }
    }
    return eng::utf8Encode(out);
}

} // namespace online
