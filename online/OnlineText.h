// The fitting of a text from the game server into the label or edit box it
// goes into (online::plainText makes it safe to show first).
#pragma once

#include <cstddef>
#include <string>

namespace eng {
class Label;
class EditBox;
} // namespace eng

namespace OnlineText {

// Sets the label's text, cut short with "..." where it would not fit: no
// line wider than the label's box, at most maxLines lines (0: as many as
// the box's height holds, or one line when the box has no height).
void fit(eng::Label* label, const std::string& text, int maxLines = 0);

// Sets an edit box's text from the server: cleaned and cut to the number of
// characters the player could have typed into it.
void fill(eng::EditBox* box, const std::string& text);

} // namespace OnlineText
