/*
 * Converts a window placement to "key = value" text and back, and keeps that text in a file in the
 * user's configuration folder. rememberedWindow reads through readWindowState and
 * parseWindowState; rememberWindow writes through windowStateText and writeWindowState. The inner
 * functions hand their reasons back as strings, and only those two outer ones print them. An empty
 * path makes both do nothing.
 */
#include "desktop/WindowState.h"

#include "engine/NumberText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace desktop {
namespace {

// Larger than any display, smaller than what a window system takes.
constexpr int kMaxCoordinate = 100000;
constexpr int kMinSize = 64, kMaxSize = 32768;

// Also strips '\r', so a file with CRLF line ends reads the same: " 80 \r" becomes "80". Text of
// blanks alone gives an empty string.
std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

std::string windowStateFile()
{
    std::filesystem::path folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME falls through to HOME, which must be absolute as well,
    // so the file never depends on the working directory.
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        folder = std::filesystem::path(home) / ".config";
    }
    return (folder / "orblix" / "window.conf").string();
}

// The keys and the 0 or 1 for full screen must stay in step with parseWindowState, which skips the
// first line as a comment.
std::string windowStateText(const eng::WindowPlacement& p)
{
    std::ostringstream out;
    out << "# The Orblix window as it was left; written at every exit.\n"
        << "x = " << p.x << "\ny = " << p.y << "\nwidth = " << p.width << "\nheight = " << p.height
        << "\nfullscreen = " << (p.fullscreen ? 1 : 0) << "\n";
    return out.str();
}

// All of x, y, width and height must appear; fullscreen may be missing and then keeps the default
// of WindowPlacement. One bad value for a known key refuses the whole text, even if the key is
// given again later; among good duplicates the last wins.
std::optional<eng::WindowPlacement> parseWindowState(const std::string& text, std::string& problem)
{
    eng::WindowPlacement p;
    bool sawX = false, sawY = false, sawW = false, sawH = false;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            problem = "line " + std::to_string(lineNo) + " is not key = value";
            return std::nullopt;
        }
        const std::string key = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
        // Stores the value and marks the key as seen only when it is in range. "width = 40" fails
        // against 64 to 32768, and the message names the key, the value and both limits.
        auto number = [&](int lo, int hi, int& out, bool& seen) {
            int v = 0;
            if (!eng::parseWholeNumber(value, v) || v < lo || v > hi) {
                problem = key + " is '" + value + "', not a whole number from " +
                          std::to_string(lo) + " to " + std::to_string(hi);
                return false;
            }
            out = v;
            seen = true;
            return true;
        };
        // `seen` only fills the parameter for fullscreen, whose absence is not an error.
        bool ok = true, seen = false;
        if (key == "x") {
            ok = number(-kMaxCoordinate, kMaxCoordinate, p.x, sawX);
        } else if (key == "y") {
            ok = number(-kMaxCoordinate, kMaxCoordinate, p.y, sawY);
        } else if (key == "width") {
            ok = number(kMinSize, kMaxSize, p.width, sawW);
        } else if (key == "height") {
            ok = number(kMinSize, kMaxSize, p.height, sawH);
        } else if (key == "fullscreen") {
            int on = 0;
            ok = number(0, 1, on, seen);
            p.fullscreen = on == 1;
        }
        if (!ok) return std::nullopt;
    }
    if (!sawX || !sawY || !sawW || !sawH) {
        problem = "it lacks one of x, y, width and height";
        return std::nullopt;
    }
    return p;
}

std::optional<eng::WindowPlacement> readWindowState(const std::string& file, std::string& problem)
{
    // Cleared first, because an empty problem together with no placement is how the caller
    // recognises a file that does not exist.
    problem.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (errno != ENOENT) problem = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseWindowState(text.str(), problem);
}

bool writeWindowState(const std::string& file, const eng::WindowPlacement& p, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path path(file);
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot make " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    // The new file lies in the same folder as the old one, so the rename stays within one file
    // system and readers find either the old text or the new, never half of it.
    const std::string temp = file + ".new";
    const std::string text = windowStateText(p);
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Closed even after a short write, and its result counts too: buffered bytes may reach the
    // disk only here, so a full disk can show up first at the close.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        error = "cannot write " + temp + " (a full disk?)";
        std::remove(temp.c_str());
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    // On failure the previous file is still in place; only the temporary one is removed.
    if (ec) {
        error = "cannot replace " + file + ": " + ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::optional<eng::WindowPlacement> rememberedWindow(const std::string& file)
{
    if (file.empty()) return std::nullopt;
    std::string problem;
    auto placement = readWindowState(file, problem);
    // A file that is not there is the normal first run and passes without a word.
    if (!placement && !problem.empty())
        std::fprintf(stderr, "orblix: the window opens as new: %s is not used (%s)\n", file.c_str(),
                     problem.c_str());
    return placement;
}

void rememberWindow(const std::string& file, const eng::WindowPlacement& p)
{
    // A placement without a real size is not written, so an earlier file keeps its last usable
    // one.
    if (file.empty() || p.width <= 0 || p.height <= 0) return;
    std::string error;
    if (!writeWindowState(file, p, error))
        std::fprintf(stderr, "orblix: the window's place is not remembered: %s\n", error.c_str());
}

} // namespace desktop
