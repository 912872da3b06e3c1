/*
 * Builds one edit box with its fonts, colours, length limit and input behaviour set, and returns
 * it unattached, so it lives only while someone holds the reference.
 */
#include "online/OnlineEditBox.h"

#include "online/OnlineWidgets.h"

#include <algorithm>

namespace OnlineEditBox {

eng::RefPtr<eng::EditBox> make(eng::Size size, const std::string& background, eng::Vec2 centre,
                               const std::string& placeholder, float textSize, int maxLength,
                               eng::EditBoxDelegate* delegate)
{
    eng::RefPtr<eng::EditBox> box = eng::EditBox::create(size, background);
    if (!box) return nullptr;
    constexpr const char* kFont = "Arial Bold";
    box->setPosition(centre);
    box->setFont(kFont, textSize);
    box->setFontColor(eng::Color3B::white());
    // Below a text size of about 26.7 the floor decides the hint's size: 24 would give 18 and
    // becomes 20, while 40 gives 30.
    box->setPlaceHolder(placeholder);
    // The hint at three quarters of the text, but never below the smallest
    // readable size.
    box->setPlaceholderFont(kFont, std::max(textSize * 0.75f, online::kMinTextSize));
    box->setPlaceholderFontColor(online::kPlaceholderColor);
    box->setMaxLength(maxLength);
    box->setReturnType(eng::EditBox::ReturnType::Done);
    box->setInputFlag(eng::EditBox::InputFlag::InitialCapsSentence);
    box->setDelegate(delegate);
    return box;
}

} // namespace OnlineEditBox
