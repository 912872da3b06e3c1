/*
 * Cuts texts to the room they have. For a label the text is laid out and measured, again and again
 * if need be; for an edit box the character limit decides.
 */
#include "online/OnlineText.h"

#include "engine/EditBox.h"
#include "engine/FontMetrics.h"
#include "engine/Label.h"
#include "online/OnlineWidgets.h"

namespace OnlineText {

namespace {

// Judges the text the label holds now. The extra 0.5 absorbs rounding in the measured sizes.
bool fits(const eng::Label* label, int maxLines)
{
    const eng::Size box = label->style().box;
    const size_t lines = label->lines().size();
    if (box.width > 0)
        for (const eng::TextLine& line : label->lines())
            if (line.width > box.width + 0.5f) return false;
    if (maxLines > 0 && lines > static_cast<size_t>(maxLines)) return false;
    if (box.height > 0) return lines * label->lineHeight() <= box.height + 0.5f;
    return maxLines > 0 || lines <= 1;
}

} // namespace

void fit(eng::Label* label, const std::string& text, int maxLines)
{
    if (!label) return;
    label->setString(text);
    if (fits(label, maxLines)) return;
    // The longest start of the text that fits with the ellipsis after it.
    const std::u32string chars = eng::utf8Decode(text);
    // Halving search: with 10 characters of which 6 fit, mid is 5, 8, 6, 7 and low ends at 6.
    // Rounding mid up matters, as low = 5, high = 6 would otherwise repeat for ever.
    size_t low = 0, high = chars.size();
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        label->setString(eng::utf8Encode(chars.substr(0, mid)) + "...");
        if (fits(label, maxLines))
            low = mid;
        else
            high = mid - 1;
    }
    // The last trial may have been one that did not fit, so the best length is set again.
    label->setString(eng::utf8Encode(chars.substr(0, low)) + "...");
}

void fill(eng::EditBox* box, const std::string& text)
{
    if (!box) return;
    const int max = box->getMaxLength();
    box->setText(online::plainText(text, max > 0 ? static_cast<size_t>(max) : std::string::npos));
}

} // namespace OnlineText
