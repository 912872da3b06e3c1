// Every picture, sound and font name written in the game's sources has its
// file. A name with a format character ("%s%d.png") must be listed with all
// the names it can form in assets/patterns.tsv. A new name without a file
// fails here.

#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace assettest;
namespace fs = std::filesystem;

TEST(AssetLiterals, FindsNamesInCodeButNotInCommentsOrCharacters)
{
    const std::string source = R"src(
        // "commented.png" is only talked about
        /* "blocked.png" neither */
        char quote = '"'; auto a = "ball1.png";
        int big = 21'600; auto b = std::string("sfx/") + "wrongmove.mp3";
        auto c = "say \"hi\".png"; auto d = "notes.txt"; auto e = "%s%d3.png";
        auto f = R"x(fonts/font.fnt)x";
    )src";
    std::vector<std::string> expected = {"ball1.png", "wrongmove.mp3", "say \\\"hi\\\".png",
                                         "%s%d3.png", "fonts/font.fnt"};
    EXPECT_EQ(assetLiterals(source), expected);
}

TEST(AssetLiterals, FindAssetFollowsTheSearchPaths)
{
    EXPECT_NE(findAsset("ball1.png"), "");            // gfx/
    EXPECT_NE(findAsset("crossad1.png"), "");         // ads1/
    EXPECT_NE(findAsset("fonts/font.fnt"), "");       // gfx/fonts/
    EXPECT_NE(findAsset("sfx/bggame.mp3"), "");       // as the splash names it
    EXPECT_NE(findAsset("wrongmove.mp3"), "");        // as the sound table names it
    EXPECT_NE(findAsset("leaderboard/bg21.png"), ""); // a prefix joined by a format
    EXPECT_EQ(findAsset("nothing.png"), "");
    EXPECT_EQ(findAsset("ball1.mp3"), "");
}

TEST(CodeNames, EveryNameTheGameUsesHasItsFile)
{
    auto patterns = readPatterns();
    std::vector<std::string> faults;
    int names = 0;
    for (const char* folder : {"app", "puzzle", "ui", "host", "online", "promo"}) {
        fs::path dir = fs::path(ORBLIX_SOURCE_DIR) / folder;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            auto ext = it->path().extension();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::string where = fs::relative(it->path(), ORBLIX_SOURCE_DIR).generic_string();
            for (const auto& name : assetLiterals(readFile(it->path().string()))) {
                ++names;
                if (name.find('%') != std::string::npos) {
                    if (!patterns.count(name))
                        faults.push_back(where + ": \"" + name +
                                         "\" is a format that assets/patterns.tsv does not list");
                } else if (findAsset(name).empty()) {
                    faults.push_back(where + ": \"" + name + "\" has no file under assets/");
                }
            }
        }
    }
    std::string report;
    for (const auto& f : faults)
        report += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << names << " names:" << report;
}
