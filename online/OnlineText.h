// Texts that come from the game server, made safe to show, and the fitting
// of a text into the box of the label or edit box it goes into.
#pragma once

#include <cstddef>
#include <string>

namespace eng {
class Label;
class EditBox;
} // namespace eng

namespace OnlineText {

// Valid UTF-8 with no control characters: broken sequences, overlong forms
// and control bytes are dropped; at most maxChars characters are kept.
std::string clean(const std::string& text, size_t maxChars);

// Sets the label's text, cut short with "..." where it would not fit: no
// line wider than the label's box, at most maxLines lines (0: as many as
// the box's height holds, or one line when the box has no height).
void fit(eng::Label* label, const std::string& text, int maxLines = 0);

// Sets an edit box's text from the server: cleaned and cut to the number of
// characters the player could have typed into it.
void fill(eng::EditBox* box, const std::string& text);

} // namespace OnlineText
