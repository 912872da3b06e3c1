// One entry of the more-games list: a game's title, its store package id (the
// reverse-domain form the host expects) and its icon picture under "games/".
#pragma once

#include "engine/Ref.h"

#include <string>
#include <vector>

class gameItem : public eng::Ref {
public:
    gameItem(const char* title, const char* packageId, const char* iconPath);

    // --- fields, in declaration order ---
    std::string title;
    std::string packageId;
    std::string iconPath;
};

// The built-in list: the maker's 30 games in their fixed order, this game
// ("Orblix") among them; a new list each call.
std::vector<eng::RefPtr<gameItem>> builtInGames();
