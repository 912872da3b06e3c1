/*
 * Turns a compiled-in table of text rows into reference-counted list entries. builtInGames() walks
 * the table from top to bottom and hands each row to the gameItem constructor, which copies the
 * three texts into strings the entry owns. Nothing is cached between calls, so changing one
 * returned list or its entries leaves the next one as the table has it.
 */
#include "promo/gameItem.h"

namespace {

// Plain pointers to string literals keep the table constexpr; std::string copies are made only
// when an entry is built.
struct GameText {
    // Rows are filled by position and all three fields have the same type, so reordering them
    // would still compile but mix up the texts.
    const char* title;
    const char* packageId;
    const char* iconPath;
};

// The same rows as assets/games.tsv, where the icons are drawn from.
constexpr GameText kGames[] = {
    {"Orblix", "com.qv.orblix", "games/orblix.png"},
    {"Gemfall Glade", "com.qv.gemfall", "games/gemfall.png"},
    {"Star Hopper", "com.qv.starhopper", "games/starhopper.png"},
    {"Moonlit Run", "com.qv.moonlitrun", "games/moonlitrun.png"},
    {"Pocket Garden", "com.qv.pocketgarden", "games/pocketgarden.png"},
    {"Tidepool Friends", "com.qv.tidepool", "games/tidepool.png"},
    {"Rocket Relay", "com.qv.rocketrelay", "games/rocketrelay.png"},
    {"Solitaire Breeze", "com.qv.solbreeze", "games/solbreeze.png"},
    {"Dice Harbour", "com.qv.diceharbour", "games/diceharbour.png"},
    {"Puzzle Paws", "com.qv.puzzlepaws", "games/puzzlepaws.png"},
    {"Snowdrift Slide", "com.qv.snowdrift", "games/snowdrift.png"},
    {"Sunny Acres", "com.qv.sunnyacres", "games/sunnyacres.png"},
    {"Lucky Coin Falls", "com.qv.luckycoin", "games/luckycoin.png"},
    {"Melody Tiles", "com.qv.melodytiles", "games/melodytiles.png"},
    {"Heart Links", "com.qv.heartlinks", "games/heartlinks.png"},
    {"Crown Quest", "com.qv.crownquest", "games/crownquest.png"},
    {"Bolt Racer", "com.qv.boltracer", "games/boltracer.png"},
    {"Gift Drop", "com.qv.giftdrop", "games/giftdrop.png"},
    {"Key Keeper", "com.qv.keykeeper", "games/keykeeper.png"},
    {"Orchard Match", "com.qv.orchard", "games/orchard.png"},
    {"Spooky Maze", "com.qv.spookymaze", "games/spookymaze.png"},
    {"Balloon Party", "com.qv.balloonparty", "games/balloonparty.png"},
    {"Anchor Bay", "com.qv.anchorbay", "games/anchorbay.png"},
    {"Leaf Trail", "com.qv.leaftrail", "games/leaftrail.png"},
    {"Gear Works", "com.qv.gearworks", "games/gearworks.png"},
    {"Trophy Sprint", "com.qv.trophysprint", "games/trophysprint.png"},
    {"Word Meadow", "com.qv.wordmeadow", "games/wordmeadow.png"},
    {"Castle Blocks", "com.qv.castleblocks", "games/castleblocks.png"},
    {"Kitty Cafe", "com.qv.kittycafe", "games/kittycafe.png"},
    {"Drop Dash", "com.qv.dropdash", "games/dropdash.png"},
};

} // namespace

// A null argument becomes an empty string, because building a std::string from a null pointer is
// undefined.
gameItem::gameItem(const char* title_, const char* packageId_, const char* iconPath_)
    : title(title_ ? title_ : ""), packageId(packageId_ ? packageId_ : ""),
      iconPath(iconPath_ ? iconPath_ : "")
{
}

std::vector<eng::RefPtr<gameItem>> builtInGames()
{
    std::vector<eng::RefPtr<gameItem>> games;
    // The size comes from the table itself, so a row added there needs no change here.
    games.reserve(std::size(kGames));
    for (const GameText& g : kGames)
        games.push_back(eng::makeRef<gameItem>(g.title, g.packageId, g.iconPath));
    return games;
}
