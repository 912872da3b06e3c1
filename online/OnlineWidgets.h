// Building blocks that the online screens share (support forum, leaderboard,
// coin store, challenges): their stretched pictures, their label buttons and
// tab buttons, captions fitted onto one line, and the cleaning of every text
// that comes from the server before it is shown or kept.
//
// Positions are the top-left coordinates of GraphicsBase; every text is
// drawn in "Arial Bold".
#pragma once

#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/GraphicsBase.h"

#include <string>
#include <vector>

namespace online {

inline constexpr const char* kFont = "Arial Bold";

// The nodes of one screen of a tabbed frame: shown and hidden together.
using ItemList = std::vector<eng::RefPtr<eng::Node>>;

// A nine-slice picture stretched to w x h, its top-left corner at (x, y),
// added to `layer` (or the base itself) by the adding rule.
eng::NineSliceSprite* addScaleGraphics(GraphicsBase& base, float x, float y, float w, float h,
                                       const std::string& picture, eng::Node* layer = nullptr);

// A text label in kFont with a fixed box and alignment (0 left/top,
// 1 centre, 2 right/bottom), placed with its centre at (x, y).
eng::Label* addBoxLabel(GraphicsBase& base, float x, float y, const std::string& text, float size,
                        eng::Size box, int hAlign, int vAlign, eng::Color3B color);
// A text label in kFont that takes the size of its text, centred at (x, y).
eng::Label* addTextLabel(GraphicsBase& base, float x, float y, const std::string& text, float size,
                         eng::Color3B color);

// A 160 x 85 button ("<pref>button1.png", focus and disabled pictures) at
// top-left (x, y) with a black label of `text` centred on it. The button and
// its label go into `list` when one is given; `label` receives the label.
eng::ImageButton* addLabelButton(GraphicsBase& base, const std::string& pref, float x, float y,
                                 eng::ImageButton::Callback callback, const std::string& text,
                                 float fontSize, ItemList* list, eng::Label** label = nullptr);

// A w x h tab ("<pref>button3.png", selected "<pref>button1.png") at top-left
// (x, y) with a black label centred on it; into `list` like addLabelButton.
eng::ImageButton* addTabButton(GraphicsBase& base, const std::string& pref, float x, float y,
                               float w, float h, eng::ImageButton::Callback callback,
                               const std::string& text, float fontSize, ItemList* list);
// The look of the tab that is shown (true) or not (false).
void setTabCurrent(eng::ImageButton* tab, const std::string& pref, bool current);

void setVisible(const ItemList& items, bool visible);

// Shrinks a label's font, a tenth at a time down to `minSize`, until its
// text stands on one line of its box (a button caption that would wrap).
void fitOnOneLine(eng::Label* label, float minSize);

// A text from the server as it may be shown: valid UTF-8 (broken bytes
// dropped), control characters removed (line breaks become spaces), at most
// `maxChars` characters.
std::string plainText(const std::string& raw, size_t maxChars);

} // namespace online
