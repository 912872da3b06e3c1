// What the page's address may ask of the game, as the desktop program's
// command line does: ?seed=S (a seeded random source, the same boards
// every run), ?level=N (start on the puzzle of level index N) and
// ?screen=NAME (open a named start screen). A value that does not read is
// ignored, with one line in the log saying so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace web {

struct PageOptions {
    std::optional<uint64_t> seed;
    std::optional<int> level;
    std::string screen;
};

// Reads a query text such as "?seed=7&level=0"; names it does not know
// are left to the page.
PageOptions parsePageOptions(const std::string& query);
// The page's own query text.
std::string pageQuery();

} // namespace web
