// What the page shows, as JSON for the page's tests and tools (the browser
// has no other way to read the game's screen than its pixels): the screen
// and the dialog over it, the buttons a player can press and the texts
// they can read, with their places in the page's CSS pixels, the saved
// progress, and on the puzzle screen the board. Read-only: nothing here
// changes the game.
#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyFocus.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/ExitLayer.h"
#include "ui/GraphicsBase.h"

#include <emscripten/emscripten.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Visits depth first, a parent before its children. A hidden node cuts off its whole subtree, so a
// button inside a hidden dialog is not reported even if its own flag says visible. A null node is
// accepted, which lets the caller pass on a missing root.
void walkVisible(eng::Node* node, const std::function<void(eng::Node*)>& visit)
{
    if (!node || !node->isVisible()) return;
    visit(node);
    for (eng::Node* child : node->sortedChildren())
        walkVisible(child, visit);
}

// While a transition runs, the running scene is only the wrapper around two others, so the
// incoming scene is taken in its place. With no running scene the cast gives null and so does the
// result.
eng::Node* shownRoot(eng::Director& director)
{
    eng::Scene* scene = director.getRunningScene();
    if (auto* t = dynamic_cast<eng::TransitionScene*>(scene)) return t->getInScene();
    return scene;
}

// Looks at direct children only. The first layer that is the puzzle or has a type name of its own
// wins; a layer that is just a GraphicsBase is kept as a fallback. For the children plain, plain,
// named, the answer is the third; without the named one it is the first.
GraphicsBase* screenLayer(eng::Node* root)
{
    if (!root) return nullptr;
    GraphicsBase* plain = nullptr;
    for (const eng::RefPtr<eng::Node>& child : root->getChildren()) {
        auto* layer = dynamic_cast<GraphicsBase*>(child.get());
        if (!layer) continue;
        if (dynamic_cast<Orblixgamescene*>(layer) ||
            std::strcmp(layer->typeName(), "GraphicsBase") != 0)
            return layer;
        if (!plain) plain = layer;
    }
    return plain;
}

// Adds two keys to the object that is open in the writer, so the caller must have started one and
// not yet ended it.
void point(Writer& w, eng::Director& director, eng::Vec2 design)
{
    const eng::Vec2 css = director.designToFrame(design);
    w.Key("x");
    w.Double(css.x);
    w.Key("y");
    w.Double(css.y);
}

// Half the content size is a point in the node's own space; converting it to world space takes in
// the position and scale of the node and its parents.
eng::Vec2 centre(const eng::Node* node)
{
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

// Needs an open object, like point(). The cells go out as an array of rows, so a reader addresses
// them as cells[row][column].
void writePuzzle(Writer& w, eng::Director& director, Orblixgamescene& puzzle)
{
    w.Key("puzzle");
    w.StartObject();
    w.Key("busy");
    // Either flag alone makes the board count as busy.
    w.Bool(puzzle.busy || puzzle.swapInFlight);
    w.Key("gameOver");
    w.Bool(puzzle.isGameOver());
    w.Key("resultOpen");
    w.Bool(puzzle.resultDialog != nullptr);
    w.Key("cells");
    w.StartArray();
    for (int r = 0; r < kBoardRows; ++r) {
        w.StartArray();
        for (int c = 0; c < kBoardCols; ++c) {
            const boardCell* cell = puzzle.getCell(r, c);
            const BackGroundimage* tile = cell->tile.get();
            // True only when there is a ball, so the colour can be read through the pointer below.
            // A ball on a hole or an unoccupied tile counts as none.
            const bool present = tile->occupied && !tile->hole && cell->ball;
            w.StartObject();
            w.Key("colour");
            // -1 marks a cell without a ball.
            w.Int(present ? cell->ball->colour : -1);
            w.Key("swappable");
            // An iced ball keeps its colour in the output but is not swappable.
            w.Bool(present && tile->iceLayers.empty());
            // The drawn centre of the cell (its picture may be on the move).
            point(w, director,
                  eng::Vec2(125.0f + 100.0f * static_cast<float>(c),
                            AppDelegate::kDesignHeight - 335.0f - 100.0f * static_cast<float>(r)));
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

} // namespace

// The JSON text (malloc'd; the page frees it).
extern "C" EMSCRIPTEN_KEEPALIVE char* orblix_inspect()
{
    rapidjson::StringBuffer text;
    Writer w(text);
    w.StartObject();
    eng::World* world = eng::World::current();
    if (world) {
        eng::Director& director = world->director();
        // With no scene this is null, and so is the screen layer: the names come out as empty
        // texts and the lists as empty arrays, while the progress is still written.
        eng::Node* root = shownRoot(director);
        GraphicsBase* screen = screenLayer(root);
        w.Key("screen");
        w.String(!screen                                  ? ""
                 : dynamic_cast<Orblixgamescene*>(screen) ? "Orblixgamescene"
                                                          : screen->typeName());
        w.Key("time"); // seconds of game time so far
        w.Double(director.getTotalTime());
        w.Key("transition");
        // While this is true, the screen named above is already the incoming one.
        w.Bool(director.getRunningTransition() != nullptr);
        // Each visible ExitLayer replaces the one before, so with several open the last in sorted
        // order is reported.
        const ExitLayer* dialog = nullptr;
        if (screen)
            for (eng::Node* child : screen->sortedChildren())
                if (auto* d = dynamic_cast<ExitLayer*>(child); d && d->isVisible()) dialog = d;
        w.Key("dialog");
        w.String(dialog ? dialog->getName().c_str() : "");
        w.Key("buttons");
        w.StartArray();
        walkVisible(root, [&](eng::Node* n) {
            // Compares the exact type name, so a node reporting any other name is left out.
            if (std::strcmp(n->typeName(), "ImageButton") != 0) return;
            w.StartObject();
            w.Key("picture");
            w.String(n->displayedPicture().c_str());
            w.Key("tag");
            w.Int(n->getTag());
            w.Key("keyFocused"); // where Tab has put the key focus
            w.Bool(world->events().keyFocus().focused() == n);
            point(w, director, centre(n));
            w.EndObject();
        });
        w.EndArray();
        w.Key("texts");
        w.StartArray();
        walkVisible(root, [&](eng::Node* n) {
            if (std::string t = n->displayedText(); !t.empty()) w.String(t.c_str());
        });
        w.EndArray();
        // The same texts where they stand (a label may be a button's caption).
        w.Key("labels");
        w.StartArray();
        // Same walk and same test for empty text as above, so labels[i] is the place of texts[i].
        walkVisible(root, [&](eng::Node* n) {
            std::string t = n->displayedText();
            if (t.empty()) return;
            w.StartObject();
            w.Key("text");
            w.String(t.c_str());
            point(w, director, centre(n));
            w.EndObject();
        });
        w.EndArray();
        w.Key("edits");
        w.StartArray();
        walkVisible(root, [&](eng::Node* n) {
            // Found by cast, so classes derived from EditBox count too. A box with no text is
            // still listed.
            auto* box = dynamic_cast<eng::EditBox*>(n);
            if (!box) return;
            w.StartObject();
            w.Key("placeholder");
            w.String(box->getPlaceHolder().c_str());
            w.Key("text");
            w.String(box->getText().c_str());
            w.Key("focused");
            w.Bool(eng::EditBox::focused() == box);
            point(w, director, centre(n));
            w.EndObject();
        });
        w.EndArray();
        const gameData* data = gameData::getData();
        w.Key("level");
        w.Int(data->level);
        w.Key("totalScore");
        w.Double(data->totalScore);
        w.Key("lives");
        w.Int(data->lives);
        w.Key("coins");
        w.Int(data->coins);
        // The "puzzle" key exists only on the puzzle screen; a null screen fails the cast and is
        // skipped.
        if (auto* puzzle = dynamic_cast<Orblixgamescene*>(screen))
            writePuzzle(w, director, *puzzle);
    }
    w.EndObject();
    // The extra byte holds the terminating zero, which GetString() puts after the text but
    // GetSize() does not count. When memory runs out the page gets null.
    char* out = static_cast<char*>(std::malloc(text.GetSize() + 1));
    if (out) std::memcpy(out, text.GetString(), text.GetSize() + 1);
    return out;
}
