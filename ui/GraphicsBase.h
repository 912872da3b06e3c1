// The layer every screen and dialog derives from, with the building blocks
// that lay screens out in top-left coordinates (x to the right, y down from
// the top of the layer's box, in design units).
//
// Placement: for a picture or a button, (x, y) is its top-left corner; its
// centre goes to engine position (originX + scaleX * (x + w / 2),
// originY + height - scaleY * (y + h / 2)), w and h being its content size.
// For labels and messages (x, y) is the centre: (originX + scaleX * x,
// originY + height - scaleY * y); a bitmap-font label sits 5 units lower.
//
// Adding: without a target layer an item goes onto this layer with drawing
// order zCounter, which then grows by one; with a target layer it goes onto
// that layer with drawing order (its number of children + 1).
#pragma once

#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <string>

class GraphicsBase : public eng::Layer {
public:
    // Font-size unit: design width / 480 * 24 (40 at 800 wide). Sizes are U * k.
    static constexpr float U = 800.0f * 24.0f / 480.0f;
    static const char* const fontName;   // every text label of the building blocks
    static const char* const BMfontName; // every bitmap-font label

    // A layer whose box the caller sets (the rows of the level list).
    static eng::RefPtr<GraphicsBase> create();
    bool init() override;

    // A full-screen layer: back key on, box = visible size. False when the
    // engine layer cannot be initialised.
    bool initBase();
    // A box of w x h (dialogs, rows), anchored at its bottom-left corner.
    bool initBase(float w, float h);

    eng::Sprite* addGraphics(float x, float y, const std::string& file, eng::Node* layer = nullptr);
    void addItem(const eng::RefPtr<eng::Node>& node, eng::Node* layer = nullptr);
    // An image button alone in a button group; selected defaults to normal,
    // disabled to selected.
    eng::ImageButton* addButton(float x, float y, const std::string& normal,
                                const std::string& selected, const std::string& disabled,
                                eng::ImageButton::Callback callback, eng::Node* layer = nullptr);
    eng::ImageButton* addButton(float x, float y, const std::string& normal,
                                eng::ImageButton::Callback callback, eng::Node* layer = nullptr)
    {
        return addButton(x, y, normal, "", "", std::move(callback), layer);
    }
    eng::ImageButton* addButton(float x, float y, const std::string& normal,
                                const std::string& selected, eng::ImageButton::Callback callback,
                                eng::Node* layer = nullptr)
    {
        return addButton(x, y, normal, selected, "", std::move(callback), layer);
    }
    void addLabel(float x, float y, const eng::RefPtr<eng::Label>& label,
                  eng::Node* layer = nullptr);
    // A text label in fontName; `font` is accepted and not used.
    eng::Label* addLabel(float x, float y, const std::string& text, const std::string& font,
                         float size, eng::Node* layer = nullptr);
    // A bitmap-font label scaled by size / U.
    eng::Label* addBMLabel(float x, float y, const std::string& text, float size,
                           eng::Node* layer = nullptr);

    // Centres a dialog over this layer, marks this layer as covered and makes
    // it the dialog's parent layer.
    void showDialogAtCenter(const eng::RefPtr<GraphicsBase>& dialog);
    // True while a dialog other than `leaving` is shown over this layer (a
    // closing dialog keeps dialogShown set when another one stays open).
    bool hasDialogBesides(const eng::Node* leaving) const;

    // Floating messages that rise and disappear: a text label rising dy + 50
    // over 3 s; a bitmap label rising dy over 1.4 s (Long: over 5 s).
    eng::Label* showMessageBubble(float x, float y, const std::string& text, float size, float dy);
    eng::Label* showMessageBubbleBM(float x, float y, const std::string& text, float size,
                                    float dy);
    eng::Label* showMessageBubbleBMLong(float x, float y, const std::string& text, float size,
                                        float dy);
    void removeMessageBubble(eng::Node* node);

    // Hooks of the online screens.
    virtual std::string getBackupData() { return {}; }
    virtual bool restoreData(const std::string& text)
    {
        (void)text;
        return true;
    }
    virtual void notificationScore(int kind, const std::string& value) { (void)kind, (void)value; }

    // Engine position of a picture's centre for a top-left corner (x, y)
    // and content size (w, h); of a label's centre for (x, y).
    eng::Vec2 pictureCentre(float x, float y, eng::Size content) const;
    eng::Vec2 labelCentre(float x, float y) const;

    // --- fields, in declaration order ---
    int screenWidth = 0;
    int screenHeight = 0;
    float scaleX = 1;
    float scaleY = 1;
    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    float width = 0;
    float height = 0;
    int zCounter = 0;
    bool dialogShown = false;
    // The layer that showed this dialog; it owns the dialog, so it outlives it.
    GraphicsBase* parentLayer = nullptr;

    GraphicsBase() = default;
    // A full-screen layer purges pictures nothing uses any more.
    ~GraphicsBase() override;

    const char* typeName() const override { return "GraphicsBase"; }

protected:
    // Adds by the adding rule.
    void addByRule(const eng::RefPtr<eng::Node>& node, eng::Node* layer);

private:
    eng::Label* messageBubble(const eng::RefPtr<eng::Label>& label, float duration, float rise);
    bool fullScreen_ = false;
};
