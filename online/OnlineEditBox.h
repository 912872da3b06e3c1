// The edit box of the online screens: black "Arial Bold" text, the
// placeholder at three quarters of its size, the return key "done", first
// letters of sentences capitalised (a caller sets another input flag for
// fields that must reach the server as typed).
#pragma once

#include "engine/EditBox.h"

#include <string>

namespace OnlineEditBox {

// `centre` is the box's engine position; the caller adds the box.
eng::RefPtr<eng::EditBox> make(eng::Size size, const std::string& background, eng::Vec2 centre,
                               const std::string& placeholder, float textSize, int maxLength,
                               eng::EditBoxDelegate* delegate);

} // namespace OnlineEditBox
