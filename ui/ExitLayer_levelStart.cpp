// The level-start dialog: what the chosen level asks for, and its play button.
#include "ui/ExitLayer.h"

#include "app/gameData.h"
#include "host/javaInvoke.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"

#include <vector>

namespace {
constexpr float kU = GraphicsBase::U;
constexpr float kLineGap = 140; // between the lines of targets

// First x of a line of targets: three, two, or one.
float firstTargetX(size_t count, float three, float two, float other)
{
    // Every count other than 3 and 2 shares the last value.
    return count == 3 ? three : count == 2 ? two : other;
}
} // namespace

void ExitLayer::getTargetScreenLayer(GraphicsBase* parent, int level)
{
    // dialogType holds the level index here, so this dialog must not use okCallback() or
    // yesCallback(): level index 3 would be taken for settings or a life purchase. Its two buttons
    // use call-backs that do not read the type.
    beginScreen(level);
    parentLayer = parent;
    setName("levelStartDialog");
    const float w = kWidth, h = kHeight;
    const gameData* data = gameData::getData();

    addBMLabel(w / 2, 80, textf("Level %d", data->currentLevel + 1), kU * 0.9f);
    addBMLabel(w / 2, 300, "Obtain Targets", kU * 0.8f);
    addButton(w / 2 - 94, h - 180, "play1.png", [this](eng::Ref* s) { playCallback(s); });
    if (eng::ImageButton* close =
            addButton(w - 92, 0, "closebutton.png", [this](eng::Ref* s) { noCallback(s); }))
        close->setScale(1.2f);

    // Reading the goal also sets the record's moves and seconds to the level's limit, which is
    // what a level about to start needs.
    const eng::RefPtr<LevelTarget> goal = Orblixgamescene::getLevelTarget(level);
    const bool collects = !Gamelogic::isScoreOnly(goal->gameType) && !goal->targets.empty();
    const bool frozen = goal->iceCount > 0;
    // The more lines follow, the higher the score line starts: 515 with the score alone, 425 with
    // either targets or ice, and 385 with both.
    float y = h / 2 + 50;
    if (collects && frozen) {
        y = h / 2 - 80;
    } else if (collects || frozen) {
        y = h / 2 - 40;
    }

    addBMLabel(w / 2 - 150, y, textf("Score: %d", goal->targetScore), kU * 0.65f);
    // Every kind of limit other than moves is shown as time.
    addBMLabel(w / 2 + 170, y,
               goal->limitKind == LevelTarget::kMoves ? textf(" in Moves: %d", goal->limit)
                                                      : textf("in Time(s): %d", goal->limit),
               kU * 0.65f);
    javaInvoke::SpeakOut("Obtain the target to level up");

    float line = y;
    if (collects) {
        line = y + kLineGap;
        // With the step of 200 below, three targets stand at 90, 290 and 490, two at 180 and 380,
        // and a single one at 270.
        float x = firstTargetX(goal->targets.size(), 90, 180, 270);
        for (size_t i = 0; i < goal->targets.size(); ++i) {
            const BallTarget& target = *goal->targets[i];
            addGraphics(x, line - 50, targetPicture(goal->gameType, target, i));
            addBMLabel(x + 150, line, textf("x %d", target.needed), kU * 0.65f);
            x += 200;
        }
    }
    if (frozen) {
        // Counted from the last line used: with targets the ice goes from 525 to 665, without them
        // from 425 to 565.
        line += kLineGap;
        addGraphics(270, line - 50, "backimage1.png");
        addBMLabel(420, line, textf(" x %d", goal->iceCount), kU * 0.65f);
    }
}
