// The check-box look: a button whose selected picture shows "on". Every
// activation (a release inside, or activate()) flips it before its
// call-back runs, so the call-back reads the new state with isChecked().
// It goes into a ButtonGroup like any other button.
#pragma once

#include "engine/Button.h"

namespace eng {

class CheckBox : public ImageButton {
public:
    // normal: the "off" look; active: the "on" look; disabled: when disabled.
    static RefPtr<CheckBox> create(const std::string& normal, const std::string& active,
                                   const std::string& disabled = "", Callback cb = nullptr);
    void setChecked(bool on) { setSelected(on); }
    bool isChecked() const { return isSelected(); }
    const char* typeName() const override { return "CheckBox"; }

    CheckBox() = default;
};

} // namespace eng
