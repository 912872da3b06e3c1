// Building blocks that the online screens share (support forum, leaderboard,
// coin store, challenges): their stretched pictures, their label buttons and
// tab buttons, captions fitted onto one line, and the cleaning of every text
// that comes from the server before it is shown or kept.
//
// Positions are the top-left coordinates of GraphicsBase. The game's own
// words (captions, headings, status lines) are drawn in its bitmap font,
// white with a dark outline, as on its dialogs; what players typed (names,
// cities, messages) in "Arial Bold", the same face, which has every script.
#pragma once

#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/GraphicsBase.h"

#include <string>
#include <vector>

namespace online {

inline constexpr const char* kFont = "Arial Bold";
inline constexpr const char* kCaptionFont = "fonts/font.fnt";

// Colours of words on the violet panels.
inline constexpr eng::Color3B kTextColor = eng::Color3B::white();
inline constexpr eng::Color3B kNameColor{150, 215, 255}; // a poster's name, light blue
inline constexpr eng::Color3B kPlaceholderColor{190, 180, 255};
// Instructions and headings written on a panel: the gold of its frame.
inline constexpr eng::Color3B kHeadingColor{255, 212, 92};
// Gold, silver and bronze of the first three ranks.
inline constexpr eng::Color3B kRankColors[3] = {{255, 212, 92}, {225, 232, 242}, {240, 160, 96}};

// No word on these screens is drawn smaller than this (design pixels).
inline constexpr float kMinTextSize = 20;
// The nodes of one screen of a tabbed frame: shown and hidden together.
using ItemList = std::vector<eng::RefPtr<eng::Node>>;

// A nine-slice picture stretched to w x h, its top-left corner at (x, y),
// added to `layer` (or the base itself) by the adding rule.
eng::NineSliceSprite* addScaleGraphics(GraphicsBase& base, float x, float y, float w, float h,
                                       const std::string& picture, eng::Node* layer = nullptr);

// A text label in kCaptionFont with a fixed box and alignment (0 left/top,
// 1 centre, 2 right/bottom), placed with its centre at (x, y).
eng::Label* addBoxLabel(GraphicsBase& base, float x, float y, const std::string& text, float size,
                        eng::Size box, int hAlign, int vAlign, eng::Color3B color);
// A text label in kCaptionFont that takes the size of its text, centred at (x, y).
eng::Label* addTextLabel(GraphicsBase& base, float x, float y, const std::string& text, float size,
                         eng::Color3B color);

// A 160 x 85 button ("<pref>button1.png", focus and disabled pictures) at
// top-left (x, y) with a white label of `text` centred on it. The button and
// its label go into `list` when one is given; `label` receives the label.
eng::ImageButton* addLabelButton(GraphicsBase& base, const std::string& pref, float x, float y,
                                 eng::ImageButton::Callback callback, const std::string& text,
                                 float fontSize, ItemList* list, eng::Label** label = nullptr);

// A w x h tab ("<pref>button3.png", selected "<pref>button1.png") at top-left
// (x, y) with a white label centred on it; into `list` like addLabelButton.
eng::ImageButton* addTabButton(GraphicsBase& base, const std::string& pref, float x, float y,
                               float w, float h, eng::ImageButton::Callback callback,
                               const std::string& text, float fontSize, ItemList* list);
// The look of the tab that is shown (true) or not (false).
void setTabCurrent(eng::ImageButton* tab, const std::string& pref, bool current);

void setVisible(const ItemList& items, bool visible);

// Shrinks a label's font, a tenth at a time down to `minSize`, until its
// lines fit `room` (a button's face, the part of a panel inside its frame).
void fitInside(eng::Label* label, eng::Size room, float minSize = kMinTextSize);

// Shrinks a label's font, a tenth at a time down to `minSize`, until its
// text stands on one line of its box (a button caption that would wrap).
void fitOnOneLine(eng::Label* label, float minSize);

// A text from the server as it may be shown: valid UTF-8 (broken bytes
// dropped), control characters removed (line breaks become spaces), at most
// `maxChars` characters.
std::string plainText(const std::string& raw, size_t maxChars);

} // namespace online
