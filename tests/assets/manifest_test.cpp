// The inventory: every file the manifest lists is there with its size, no
// file is there that it does not list, the formatted names expand to listed
// files, and the sizes the layout relies on are the ones listed.

#include "engine/Texture.h"
#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using namespace assettest;

namespace {

bool isPicture(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

const Entry* findEntry(const std::vector<Entry>& manifest, const std::string& name)
{
    for (const auto& e : manifest)
        if (e.name == name) return &e;
    return nullptr;
}

} // namespace

TEST(Manifest, EveryEntryExistsWithItsSize)
{
    auto manifest = readManifest();
    ASSERT_GT(manifest.size(), 150u) << "the manifest did not load";
    std::set<std::string> seen;
    for (const auto& e : manifest) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(seen.insert(e.name).second) << "listed twice";
        std::string path = assetRoot() + "/" + e.name;
        ASSERT_TRUE(fileExists(path)) << "missing file";
        if (isPicture(e.name)) {
            int w = 0, h = 0;
            ASSERT_TRUE(eng::readImageSize(path, w, h)) << "not a readable PNG";
            EXPECT_EQ(w, e.width);
            EXPECT_EQ(h, e.height);
        } else {
            EXPECT_FALSE(readFile(path).empty()) << "empty file";
        }
    }
}

TEST(Manifest, ListsEveryFileInTheAssetFolders)
{
    auto manifest = readManifest();
    std::set<std::string> listed;
    for (const auto& e : manifest)
        listed.insert(e.name);
    for (const char* dir : {"gfx", "ads1"}) {
        for (const auto& file : filesUnder(dir))
            EXPECT_TRUE(listed.count(file)) << file << " is not in the manifest";
    }
}

TEST(Manifest, FormattedNamesExpandToListedFiles)
{
    auto manifest = readManifest();
    auto patterns = readPatterns();
    ASSERT_FALSE(patterns.empty());
    for (const auto& [pattern, names] : patterns) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(names.empty());
        for (const auto& name : names) {
            std::string path = findAsset(name);
            EXPECT_FALSE(path.empty()) << name << " is nowhere on the search paths";
            if (path.empty()) continue;
            std::string relative = path.substr(assetRoot().size() + 1);
            EXPECT_TRUE(findEntry(manifest, relative)) << relative << " is not in the manifest";
        }
    }
}

// The sizes that the layout of the screens depends on.
TEST(Manifest, SizesTheLayoutReliesOn)
{
    struct Case {
        std::string name;
        int width, height;
    };
    std::vector<Case> cases = {
        {"gfx/backcircle.png", 50, 50},
        {"gfx/dialogback.png", 770, 930},
        {"gfx/backlevels.png", 800, 1280},
        {"gfx/loadingbg.png", 800, 1280},
        {"gfx/leaderboard/loginbg.png", 574, 720},
        {"gfx/leaderboard/pause.png", 800, 1280},
        {"gfx/menutopheader.png", 754, 100}, // placed at W/2 - 377
        {"gfx/play1.png", 188, 100},         // placed at w/2 - 94
        {"gfx/yes.png", 188, 100},
        {"gfx/no.png", 188, 100},
        {"gfx/ok.png", 142, 100},      // placed at w/2 - 71
        {"gfx/play.png", 544, 140},    // placed at W/2 - 272
        {"gfx/logo.png", 652, 320},    // placed at W/2 - 326
        {"gfx/loading1.png", 280, 80}, // placed at W/2 - 140
        {"gfx/bit1.png", 800, 190},    // its text lines sit 60 and 120 below its centre
        {"gfx/unlock.png", 186, 186},  // its number at x + 93
        {"gfx/lock.png", 186, 186},
        {"gfx/ele1.png", 100, 820},           // one column, from 10 above the board
        {"gfx/ele11.png", 600, 120},          // one row, across the board
        {"gfx/games/gamebase.png", 158, 200}, // placed at g - 79
        {"gfx/leaderboard/popupheader.png", 730, 65},
        {"gfx/leaderboard/liststripe1.png", 730, 65},
        {"gfx/leaderboard/button1.png", 160, 85}, // label box 160 x 85
        {"gfx/leaderboard/button4.png", 150, 69}, // label box 150 x 69
        {"ads1/crossadmain1.png", 800, 640},      // the bar below it starts at 640
        {"ads1/crossad1.png", 300, 400},          // four tiles fill the 800 x 600 below the bar
    };
    // Every bubble, special, pearl, piece, tile and ice picture.
    for (int c = 1; c <= 5; ++c) {
        std::string n = std::to_string(c);
        for (const std::string form : {"", "1", "2", "3", "4"})
            cases.push_back({"gfx/ball" + n + form + ".png", 100, 100});
        cases.push_back({"gfx/ball" + n + n + n + ".png", 100, 100}); // colour bomb
    }
    for (const char* name :
         {"gfx/pearl1.png", "gfx/pearl2.png", "gfx/backimage.png", "gfx/backimage1.png"})
        cases.push_back({name, 100, 100});

    auto manifest = readManifest();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Entry* e = findEntry(manifest, c.name);
        ASSERT_TRUE(e) << "not in the manifest";
        EXPECT_EQ(e->width, c.width);
        EXPECT_EQ(e->height, c.height);
    }
}

TEST(Manifest, GamesListHasThirtyGamesWithIcons)
{
    std::stringstream in(readFile(assetRoot() + "/games.tsv"));
    std::string line;
    std::set<std::string> packages;
    int games = 0;
    bool self = false;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) { // column names
            header = false;
            continue;
        }
        std::stringstream fields(line);
        std::string title, package, icon;
        std::getline(fields, title, '\t');
        std::getline(fields, package, '\t');
        std::getline(fields, icon, '\t');
        ++games;
        self = self || title == "Orblix";
        EXPECT_TRUE(packages.insert(package).second) << package << " twice";
        EXPECT_FALSE(findAsset(icon).empty()) << icon;
    }
    EXPECT_EQ(games, 30);
    EXPECT_TRUE(self) << "the list names this game too";
}
