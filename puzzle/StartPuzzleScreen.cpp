/*
 * Shows one level on its own; the level number and optional board travel through shared state set
 * beforehand, since create() takes no arguments.
 */
#include "puzzle/StartPuzzleScreen.h"

#include "app/gameData.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "puzzle/Orblixgamescene.h"

eng::RefPtr<Orblixgamescene> startPuzzleScreen(eng::Director& director, int level,
                                               const std::optional<BoardLayout>& board)
{
    gameData::getData()->currentLevel = level;
    if (board) Orblixgamescene::setNextBoard(*board);
    eng::RefPtr<Orblixgamescene> screen = Orblixgamescene::create();
    // A failed start returns before any scene reaches the director.
    if (!screen) return nullptr;
    eng::RefPtr<eng::Scene> holder = eng::Scene::create();
    holder->addChild(screen);
    director.runWithScene(holder);
    return screen;
}
