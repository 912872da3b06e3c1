// The board: building it for a level (tiles, holes, ice, the first balls,
// the fixed tutorial board) and refilling it with gravity after a clearing.
#include "puzzle/Orblixgamescene.h"

#include "engine/Actions.h"
#include "engine/Random.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"

#include <algorithm>

namespace {
// The first level's fixed board, colour codes by row (top first).
constexpr int kTutorialBoard[kBoardRows][kBoardCols] = {
    {1, 2, 0, 1, 4, 3}, {0, 3, 0, 0, 2, 3}, {2, 3, 4, 2, 4, 0}, {0, 1, 4, 0, 2, 4},
    {4, 1, 2, 3, 1, 2}, {1, 2, 0, 3, 1, 0}, {4, 1, 3, 4, 0, 2}, {0, 1, 2, 3, 4, 1},
};

// Refill timing: the first new ball of a column waits 0.5 s and falls in
// 0.4 s; each next one waits 0.2 s longer and falls 0.03 s faster.
constexpr float kFirstWait = 0.5f, kWaitStep = 0.2f;
// A column missing only its top ball starts at 0.4 - 0.24 = 0.16 s, as the new ball has just one
// cell to fall. The shortest fall replaces a time that the steps have brought to zero or below.
constexpr float kFirstFall = 0.4f, kFallStep = 0.03f, kTopOnlyCut = 0.24f, kShortestFall = 0.12f;
// Gravity: 0.22 s per cell fallen, between 0.2 and 0.6 s.
constexpr float kGravityPerCell = 0.22f, kGravityLongest = 0.6f, kGravityFallback = 0.2f;

// entryOr hands this out by reference, so it has to be an object that outlives the call.
const std::string kNoPicture;
const std::string kPearlPicture = "pearl1.png";

// An index outside the list gives the empty name instead of reading past the end. The result
// refers into the list itself, so it must not be kept across a refill of that list.
const std::string& entryOr(const std::vector<std::string>& list, int i)
{
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : kNoPicture;
}

uint32_t drawColour()
{
    return eng::randomU32() % BallColour::PlainCount;
}
} // namespace

// Reads the fixed tutorial table, not the balls now on the board; a position outside it gives -1.
int Orblixgamescene::ballno(int row, int column) const
{
    if (row < 0 || row >= kBoardRows || column < 0 || column >= kBoardCols) return -1;
    return kTutorialBoard[row][column];
}

// Needs the tile's centreY, so buildTiles has to set that first. With 100-unit cells, row 2,
// column 3 gives (350, -250).
eng::Vec2 Orblixgamescene::cellCentre(int row, int col) const
{
    return eng::Vec2(static_cast<float>(cellSize * col + cellSize / 2),
                     static_cast<float>(board[row][col]->tile->centreY));
}

// The colour code is turned into a list index by kind: line pictures lie in pairs, so colour 3
// uses entry 6 for a column clearer and 7 for a row clearer, while oysters and pieces subtract
// their base code. A pearl has one picture whatever its colour.
const std::string& Orblixgamescene::pictureFor(int colour, int kind) const
{
    switch (kind) {
    case BallKind::ColumnClearer:
        return entryOr(logic->lineImages, 2 * colour);
    case BallKind::RowClearer:
        return entryOr(logic->lineImages, 2 * colour + 1);
    case BallKind::ColourBomb:
        return entryOr(logic->bombImages, colour);
    case BallKind::Oyster:
        return entryOr(specialballList2, colour - BallColour::OysterBase);
    case BallKind::Pearl:
        return kPearlPicture;
    case BallKind::Piece:
        return entryOr(perlList, colour - BallColour::PieceBase);
    default:
        return entryOr(Balltype, colour);
    }
}

// Prefers a pooled sprite and resets its picture, scale and visibility, which its earlier use may
// have changed. The position is not reset, so the caller has to place the sprite.
eng::RefPtr<eng::Sprite> Orblixgamescene::takeBallSprite(const std::string& picture)
{
    if (spritePool_.empty()) return boardLayer->addGraphics(0, 0, picture);
    eng::RefPtr<eng::Sprite> sprite = std::move(spritePool_.back());
    spritePool_.pop_back();
    sprite->setTexture(picture);
    sprite->setScale(1);
    sprite->setVisible(true);
    boardLayer->addItem(sprite);
    return sprite;
}

// The ball is neither placed nor stored in a cell here; Setballs does both.
eng::RefPtr<ballDetails> Orblixgamescene::newBall(int colour, int kind, const std::string& picture)
{
    eng::RefPtr<ballDetails> ball = ballDetails::create();
    ball->colour = colour;
    ball->kind = kind;
    ball->id = nextBallId++;
    ball->sprite = takeBallSprite(picture);
    return ball;
}

// Relies on cellSize, levelIndex and levelGoal being set already. The cells and the layer must
// exist before buildTiles, and the tiles before placeFirstBalls, which reads their holes and
// centres.
void Orblixgamescene::initBoard()
{
    for (auto& row : board)
        for (auto& cell : row)
            cell = boardCell::create();

    boardLayer = GraphicsBase::create();
    boardLayer->initBase(static_cast<float>(kBoardCols * cellSize),
                         static_cast<float>(kBoardRows * cellSize));
    addItem(boardLayer);
    boardLayer->setPosition(75, static_cast<float>(screenHeight - 285));

    turnInProgress = false;
    boardHeight = kBoardRows * cellSize;
    // buildTiles adds to this total, and init then reads it to decide whether the level gets
    // shovels.
    iceTotal = 0;

    std::optional<BoardLayout> preset = std::move(nextBoard_);
    // Moving from an optional leaves it engaged, so without the reset the following screen would
    // also start from a preset.
    nextBoard_.reset();
    buildTiles(preset ? &*preset : nullptr);
    placeFirstBalls(preset ? &*preset : nullptr);

    // The list is copied but the target objects are shared, so progress counted here also shows in
    // levelGoal.
    targets = levelGoal ? levelGoal->targets : std::vector<eng::RefPtr<BallTarget>>{};
}

void Orblixgamescene::buildTiles(const BoardLayout* preset)
{
    const int* rec = Gamelogic::record(levelIndex);
    for (int r = 0; r < kBoardRows; ++r) {
        // The hole pattern of this row: the last of the three pairs that names it.
        int pattern = -1;
        for (int word : {4, 6, 8})
            if (rec[word] != -1 && rec[word + 1] == r) pattern = rec[word];

        for (int c = 0; c < kBoardCols; ++c) {
            BackGroundimage* tile = board[r][c]->tile.get();
            tile->hitX = 100 + cellSize * c;
            // Screen y runs upwards, so this is the lower edge of the cell: row 0 begins one cell
            // below the board's top.
            tile->hitY = (screenHeight - 285) - cellSize * (r + 1);
            // Set for holes too, before the early exit below: Setballs takes the entry height of
            // new balls from row 0 even when that cell is a hole.
            tile->centreY = -cellSize / 2 - cellSize * r;

            bool hole = preset ? preset->hole[r][c]
                               : pattern != -1 && Gamelogic::noBackRules[pattern][c] == 1;
            // A hole gets no pictures and no ice, so code that touches those has to test the hole
            // flag first.
            if (hole) {
                tile->hole = true;
                continue;
            }
            const float left = static_cast<float>(cellSize * c);
            const float top = static_cast<float>(boardHeight + cellSize * r);
            tile->tileSprite = boardLayer->addGraphics(left, top, "backimage.png");
            tile->tileSprite->setPosition(cellCentre(r, c));
            tile->circleSprite = boardLayer->addGraphics(left + 25, top + 25, "backcircle.png");
            tile->circleSprite->setPosition(cellCentre(r, c));
            tile->circleSprite->setVisible(false);
            // Marked before the ball is there; placeFirstBalls clears it again where a preset
            // leaves the cell without one.
            tile->occupied = true;

            // Ice depth: the deepest of the ice pairs naming this row.
            int depth = 0;
            if (preset) {
                depth = preset->ice[r][c];
            } else {
                // A single negative entry among the pairs naming this row clears the cell's ice,
                // however deep the others are: 2 and -1 give 0, while 1 and 2 give 2.
                bool negative = false;
                for (int word : {10, 12, 14}) {
                    if (rec[word] == -1 || rec[word + 1] != r) continue;
                    int v = Gamelogic::frozenRules[rec[word]][c];
                    negative = negative || v < 0;
                    depth = std::max(depth, v);
                }
                if (negative) depth = 0;
            }
            // Counts layers, not cells: a cell of depth 2 adds 2.
            iceTotal += depth;
            for (int i = 0; i < depth; ++i) {
                eng::Sprite* ice = boardLayer->addGraphics(left, top, "backimage1.png");
                ice->setPosition(cellCentre(r, c));
                tile->iceLayers.emplace_back(ice);
            }
        }
    }
}

// Goes in reading order, so the neighbour to compare with, left or above, has already been filled.
void Orblixgamescene::placeFirstBalls(const BoardLayout* preset)
{
    nextBallId = 100;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (board[r][c]->tile->hole) continue;
            int colour = BallColour::None;
            int kind = BallKind::Plain;
            if (preset) {
                colour = preset->colour[r][c];
                kind = preset->kind[r][c];
                if (levelIndex == 0) tutorialStep = 1;
                if (colour == BallColour::None) {
                    board[r][c]->tile->occupied = false;
                    continue;
                }
            } else {
                // No two equal neighbours side by side; one above the other
                // is only avoided in column 0.
                const ballDetails* beside = (r == 0 || c > 0)
                                                ? (c > 0 ? board[r][c - 1]->ball.get() : nullptr)
                                                : board[r - 1][0]->ball.get();
                colour = static_cast<int>(drawColour());
                // Ends only because there is more than one plain colour to draw from.
                while (beside && colour == beside->colour)
                    colour = static_cast<int>(drawColour());
                // The table's colour replaces the drawn one, so the random generator advances on
                // the tutorial board as well.
                if (levelIndex == 0) {
                    tutorialStep = 1;
                    colour = ballno(r, c);
                }
            }
            // Fills in the ball the cell was created with, rather than calling newBall.
            ballDetails* ball = board[r][c]->ball.get();
            ball->colour = colour;
            ball->kind = kind;
            ball->id = nextBallId++;
            const float left = static_cast<float>(cellSize * c);
            const float top = static_cast<float>(boardHeight + cellSize * r);
            ball->sprite = boardLayer->addGraphics(left, top, pictureFor(colour, kind));
            ball->sprite->setPosition(cellCentre(r, c));
        }
    }
}

// Works column by column: find the lowest free cell, let the balls above drop, then fill what is
// left from the top. The cells are updated at once while the sprites are still moving;
// pendingFalls counts the new balls under way, and swapdone1 starts the cascade check when the
// last one lands. With no free cell on the board, nothing is counted and no check is scheduled
// from here.
void Orblixgamescene::Setballs()
{
    falling = true;
    pendingFalls = 0;
    for (int c = 0; c < kBoardCols; ++c) {
        auto tileAt = [&](int r) { return board[r][c]->tile.get(); };

        // 1. The lowest cell that can take a ball.
        int lowestEmpty = -1;
        for (int r = kBoardRows - 1; r >= 0; --r) {
            if (!tileAt(r)->occupied && !tileAt(r)->hole) {
                lowestEmpty = r;
                break;
            }
        }
        if (lowestEmpty < 0) continue;

        // 2. Gravity: every ball above falls to the lowest free cell, past holes.
        int t = lowestEmpty;
        // k looks for balls going up while t marks the next cell to fill. With row 7 free, row 6 a
        // hole and balls in 5 and 4, the ball in 5 goes to 7, then t steps over the hole and the
        // ball in 4 goes to 5.
        for (int k = t - 1; k >= 0 && t >= 0; --k) {
            if (!tileAt(k)->occupied || tileAt(k)->hole) continue;
            while (t >= 0 && tileAt(t)->hole)
                --t;
            if (t < 0) break;
            eng::RefPtr<ballDetails> ball = board[k][c]->ball;
            board[t][c]->ball = ball;
            // Cell k still refers to the moved ball, so until another ball is stored there only
            // this flag tells that it is free.
            tileAt(k)->occupied = false;
            tileAt(t)->occupied = true;
            if (ball->sprite) {
                const eng::Vec2 to = cellCentre(t, c);
                // Measured from where the sprite is now, not from its row. One cell takes 0.22 s,
                // two take 0.44 s, and three would take 0.66 s but are cut to 0.6 s.
                const int cells = static_cast<int>((ball->sprite->getPositionY() - to.y) / 100);
                float d = cells < 1 ? kGravityPerCell : kGravityPerCell * static_cast<float>(cells);
                if (d > kGravityLongest) d = kGravityLongest;
                if (d <= 0) d = kGravityFallback;
                ball->sprite->runAction(eng::MoveTo::create(d, to));
            }
            --t;
        }

        // 3. New balls drop in from one cell above the board.
        float wait = kFirstWait;
        float fall = kFirstFall;
        if (lowestEmpty == 0) fall -= kTopOnlyCut;
        const float entryY = static_cast<float>(tileAt(0)->centreY + cellSize);
        // From t upwards the cells that are not holes are all free after gravity, so the count
        // below matches the balls created. The lowest cell is served first: waits of 0.5, 0.7 and
        // 0.9 s go with falls of 0.4, 0.37 and 0.34 s.
        for (int row = t; row >= 0; --row) {
            BackGroundimage* tile = tileAt(row);
            if (tile->hole) continue;
            ++pendingFalls;
            if (tile->occupied) continue;

            int colour = static_cast<int>(drawColour());
            if (levelIndex == 0 && tutorialStep != -1 && scriptedRefills < 6)
                colour = setballremainingball();
            int kind = BallKind::Plain;
            // At most one piece appears each time movedSincePiece is set. The empty check also
            // protects the modulo below from dividing by zero.
            if (isBringDownLevel() && movedSincePiece && !targets.empty()) {
                const uint32_t chance = eng::randomU32();
                const size_t which = eng::randomU32() % targets.size();
                BallTarget* target = targets[which].get();
                // An odd draw is needed, so the chance is one half; if the chosen target has had
                // all its pieces, the ball stays plain even when another target still lacks some.
                if (target->spawned < target->needed && (chance & 1u)) {
                    colour = BallColour::PieceBase + static_cast<int>(which);
                    kind = BallKind::Piece;
                    movedSincePiece = false;
                    ++target->spawned;
                }
            }

            eng::RefPtr<ballDetails> ball = newBall(colour, kind, pictureFor(colour, kind));
            board[row][c]->ball = ball;
            ball->removed = false;
            tile->occupied = true;

            const eng::Vec2 entry(cellCentre(row, c).x, entryY);
            // Hidden while it waits above the board. The first move goes to where the sprite
            // already stands and so serves as a delay; Show then runs together with the fall.
            ball->sprite->setVisible(false);
            ball->sprite->setPosition(entry);
            ball->sprite->runAction(eng::Sequence::create(
                {eng::MoveTo::create(wait, entry),
                 eng::Spawn::create(
                     {eng::MoveTo::create(fall, cellCentre(row, c)), eng::Show::create()}),
                 eng::CallFuncN::create([this](eng::Node* n) { swapdone1(n); })}));

            wait += kWaitStep;
            fall -= kFallStep;
            if (fall <= 0) fall = kShortestFall;
        }
    }
    // Covers only the update of the cells; the sprites go on falling after this, tracked by
    // pendingFalls.
    falling = false;
}

// Called once for each new ball that lands; balls moved by gravity have no callback and are not
// counted.
void Orblixgamescene::swapdone1(eng::Node* node)
{
    (void)node;
    --pendingFalls;
    // Gravity moves are over by now: they last 0.6 s at most, and the earliest new ball lands
    // after 0.5 + 0.16 = 0.66 s.
    if (pendingFalls == 0) scheduleCascadeCheck(0.25f);
}
