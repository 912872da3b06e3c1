/*
 * Reads the asset tables, the asset folders and the text of source files for the asset tests. Both
 * tables go through one reader that splits lines at tabs, and their rows then become manifest
 * entries or lists of names. Paths start from a source folder fixed at build time, so the working
 * directory does not matter. The names that assetLiterals() takes from a source can be passed to
 * findAsset(), which answers with a path or an empty string. A file that cannot be opened reads as
 * empty and raises no error, and no state is kept between calls.
 */
#include "tests/assets/AssetFiles.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace assettest {

namespace {

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    // An empty field between two tabs is kept, but one at the end of the line is not: "a", tab,
    // tab, "b" gives three fields, "a" and a tab only one.
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    return out;
}

// Lines of a table file without comments and blank lines.
std::vector<std::vector<std::string>> readTable(const std::string& file)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(assetRoot() + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        rows.push_back(splitTabs(line));
    }
    return rows;
}

int sizeField(const std::string& s)
{
    // Text that is neither "-" nor a number makes stoi throw, so a broken row stops the test.
    return s == "-" ? -1 : std::stoi(s);
}

bool endsWith(const std::string& s, const std::string& tail)
{
    // The length is compared first because the subtraction is unsigned and would wrap for a short
    // name.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string assetRoot()
{
    return std::string(ORBLIX_SOURCE_DIR) + "/assets";
}

std::vector<Entry> readManifest()
{
    std::vector<Entry> entries;
    for (const auto& row : readTable("manifest.tsv")) {
        Entry e;
        // Name, width and height are required, and at() throws when one is missing; the fourth
        // column may be left out.
        e.name = row.at(0);
        e.width = sizeField(row.at(1));
        e.height = sizeField(row.at(2));
        e.what = row.size() > 3 ? row[3] : "";
        entries.push_back(e);
    }
    return entries;
}

std::map<std::string, std::vector<std::string>> readPatterns()
{
    std::map<std::string, std::vector<std::string>> patterns;
    for (const auto& row : readTable("patterns.tsv")) {
        std::stringstream names(row.at(1));
        std::string name;
        // Names are separated by blanks, and a format listed on several rows collects the names of
        // all of them.
        while (names >> name)
            patterns[row.at(0)].push_back(name);
    }
    return patterns;
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> filesUnder(const std::string& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    fs::path root(assetRoot());
    // With the error code a missing folder gives an empty list instead of an exception.
    for (auto it = fs::recursive_directory_iterator(root / dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).generic_string());
    }
    return out;
}

std::string findAsset(const std::string& name)
{
    std::vector<std::string> places = {"gfx/", "ads1/"};
    if (endsWith(name, ".mp3")) places.push_back("gfx/sfx/");
    if (endsWith(name, ".png")) {
        places.push_back("gfx/leaderboard/");
        places.push_back("gfx/games/");
    }
    for (const auto& place : places) {
        std::string path = assetRoot() + "/" + place + name;
        if (fileExists(path)) return path;
    }
    return "";
}

std::vector<std::string> assetLiterals(const std::string& src)
{
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = src.size();
    while (i < n) {
        char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            // A line comment ends the scan if no line break follows; otherwise the scan goes on
            // from the break.
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (c == '\'' && i > 0 && std::isdigit(static_cast<unsigned char>(src[i - 1]))) {
            ++i; // a digit separator (21'600)
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"') {
            // A raw string: R"delim( ... )delim".
            size_t open = src.find('(', i + 2);
            if (open == std::string::npos) break;
            // For R"x(fonts/font.fnt)x" the delimiter is "x", so the text runs up to )x" and
            // quotes inside it do not end it.
            std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open + 1);
            if (end == std::string::npos) break;
            std::string text = src.substr(open + 1, end - open - 1);
            if (endsWith(text, ".png") || endsWith(text, ".mp3") || endsWith(text, ".fnt"))
                out.push_back(text);
            i = end + close.size();
        } else if (c == '\'') {
            // A character literal such as '"' must not open a string.
            ++i;
            // A backslash skips two characters, so an escaped quote does not close the literal.
            while (i < n && src[i] != '\'')
                i += src[i] == '\\' ? 2 : 1;
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            while (i < n && src[i] != '"' && src[i] != '\n') {
                // Copies the backslash and the character after it together, so an escaped quote
                // does not end the string.
                if (src[i] == '\\' && i + 1 < n) text += src[i++];
                text += src[i++];
            }
            ++i;
            if (endsWith(text, ".png") || endsWith(text, ".mp3") || endsWith(text, ".fnt"))
                out.push_back(text);
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace assettest
