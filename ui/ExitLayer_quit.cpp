// The puzzle screen's quit question.
#include "ui/ExitLayer.h"

#include "host/javaInvoke.h"

void ExitLayer::getExitScreenLayer(GraphicsBase* parent, int type)
{
    // The caller's type decides what yes does: yesCallback() leaves for level select on kCompleted
    // or kFailed, while a purchase type would start a purchase. No just closes the dialog.
    beginScreen(type);
    parentLayer = parent;
    const float w = kWidth, h = kHeight;
    addBMLabel(w / 2, 80, "Quit Game", U);
    addButton(w / 4 - 94, h - 180, "yes.png", [this](eng::Ref* s) { yesCallback(s); });
    addButton(3 * w / 4 - 94, h - 180, "no.png", [this](eng::Ref* s) { noCallback(s); });
    addBMLabel(w / 2, h / 2 - 60, "Do you Want to Exit", U * 0.75f);
    addBMLabel(w / 2, h / 2 + 60, "Game Screen ?", U * 0.75f);
    javaInvoke::SpeakOut("Do you want to exit game ?");
}
