// What the asset tests share: the inventory of pictures, sounds and fonts
// (assets/manifest.tsv), the formatted names (assets/patterns.tsv), how the
// game finds a name, and the scan of the game's sources for the names it
// uses.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assettest {

struct Entry {
    std::string name; // relative to assets/, e.g. "gfx/ball1.png"
    int width = -1;   // -1 where the manifest says "-" (sounds, the font description)
    int height = -1;
    std::string what;
};

std::string assetRoot(); // <repo>/assets
std::vector<Entry> readManifest();
// Format as the code writes it -> every name it can form ("%s%d.png" -> ball1.png ...).
std::map<std::string, std::vector<std::string>> readPatterns();

bool fileExists(const std::string& path);
std::string readFile(const std::string& path);
// Every regular file under `dir`, as paths relative to assetRoot().
std::vector<std::string> filesUnder(const std::string& dir);

// Full path of a name as the game asks for it, or "" when it is nowhere:
// the search paths "gfx" and "ads1"; sounds also in "sfx/" (the sound front
// adds that folder); pictures also under the two prefixes the online
// screens and the games list put in front of their names ("leaderboard/",
// "games/").
std::string findAsset(const std::string& name);

// The string literals of a C++ source that name a picture, sound or font
// (ending in .png, .mp3 or .fnt); comments and character literals are
// skipped, escapes are kept as written.
std::vector<std::string> assetLiterals(const std::string& source);

} // namespace assettest
