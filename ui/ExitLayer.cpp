// Creation, modal touches, closing and the helpers the dialog screens share.
#include "ui/ExitLayer.h"

#include "app/Notifications.h"
#include "engine/TextFormat.h"
#include "engine/World.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"

#include <cstdarg>
#include <cstdio>

namespace {

using eng::notifications;

} // namespace

eng::RefPtr<ExitLayer> ExitLayer::create()
{
    return eng::createNode<ExitLayer>();
}

// The base is set up without a size here; beginScreen() sets it up again as the dialog box. A
// failed base makes init() fail before any listener exists.
bool ExitLayer::init()
{
    if (!initBase()) return false;
    // Modal: the dialog's buttons and sliders are asked first (they are drawn
    // above it); every other touch (and the wheel) stops here instead of
    // reaching the screen.
    modalListener_ = eng::TouchListener::create();
    modalListener_->swallowTouches = true;
    modalListener_->blocksScrolls = true;
    modalListener_->onTouchBegan = [](eng::Touch*) { return true; };
    addTouchListener(modalListener_);
    return true;
}

ExitLayer::~ExitLayer()
{
    // Observers can be taken off only while a world exists. The dialog may be destroyed after the
    // world is gone, and then there is nothing to leave.
    if (eng::World::current()) notifications().removeAllObservers(this);
}

void ExitLayer::beginScreen(int type)
{
    // Every screen builder comes through here before it adds its own parts, and the call-backs
    // later read the dialogType stored here.
    initBase(kWidth, kHeight);
    dialogType = type;
    addGraphics(0, 0, "dialogback.png");
}

eng::Label* ExitLayer::addFontLabel(float x, float y, const std::string& text,
                                    const std::string& font, float size, eng::Size box, int hAlign)
{
    eng::RefPtr<eng::Label> label =
        eng::Label::createWithSystemFont(text, font, size, box, hAlign, 0);
    if (!label) return nullptr;
    addLabel(x, y, label);
    return label.get();
}

void ExitLayer::uncoverParent()
{
    // Unlike closeDialog(), this does not look for other open dialogs, because its callers
    // normally replace the whole scene next.
    if (parentLayer) parentLayer->dialogShown = false;
}

void ExitLayer::closeDialog()
{
    const eng::RefPtr<ExitLayer> keep(this); // the parent may hold the last reference
    notifications().removeObserver(this, notify::kInAppReceived);
    notifications().removeObserver(this, notify::kAdReward);
    unscheduleAllCallbacks();
    GraphicsBase* parent = parentLayer;
    // Asked while this dialog is still attached, which is why it has to exclude itself. With a
    // second dialog open the parent stays covered.
    if (parent) parent->dialogShown = parent->hasDialogBesides(this);
    removeFromParent();
}

int ExitLayer::starsForRatio(float ratio)
{
    // Tested from the highest bound down, and the bounds belong to the better result: 2.5 gives 3
    // stars, 2.0 gives 2, and 1.0 or even 0 gives 1. There is no result without a star.
    if (ratio >= 2.5f) return 3;
    if (ratio >= 1.75f) return 2;
    return 1;
}

std::string ExitLayer::textf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = eng::textFormatV(format, args);
    va_end(args);
    return text;
}

std::string ExitLayer::targetPicture(int gameType, const BallTarget& target, size_t index)
{
    const bool byPosition =
        Gamelogic::isPearlType(gameType) || Gamelogic::isBringDownType(gameType);
    const std::vector<std::string>& list =
        byPosition ? Orblixgamescene::perlList : Orblixgamescene::Balltype;
    // Target 2 of a pearl level takes entry 2 of its list, whatever its type; elsewhere a target
    // of type 4 takes entry 4. A negative type becomes a huge index in the cast, so the bounds
    // check below catches it too and returns an empty name.
    const size_t entry = byPosition ? index : static_cast<size_t>(target.type);
    return entry < list.size() ? list[entry] : std::string();
}
