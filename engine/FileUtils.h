// Finding files: asset search paths in order, full paths, existence, and
// the writable folder.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    FileUtils();
    static FileUtils* getInstance(); // the current world's

    // Relative search paths are taken from the asset root; absolute ones as they are.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& path);

    // Root for relative search paths: $ORBLIX_ASSETS, else the build's asset folder for a
    // program of the build, else PREFIX/share/orblix of the installed program.
    void setAssetRoot(const std::string& root)
    {
        assetRoot_ = root;
        whereToLookChanged();
    }
    const std::string& getAssetRoot() const { return assetRoot_; }

    // Full path of `name` in the first search path that has it; `name`
    // itself when absolute and present; "" when found nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Counts the changes of the search paths and the asset root: a name
    // resolved while it stays the same resolves the same way again.
    uint64_t searchGeneration() const { return searchGeneration_; }
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;

    // When a file last changed (nanoseconds) and its size: what caches of
    // parsed files compare to tell that a file was rewritten.
    struct Stamp {
        long long modifiedNs = 0;
        long long size = 0;
    };
    // Reads the file at a full path whole, and its stamp from the same open
    // file; false (and `out` empty) when it cannot be opened or read.
    static bool readFile(const std::string& path, std::string& out, Stamp* stamp = nullptr);

    // The game's writable folder (the data dir), with a trailing slash.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path) { writablePath_ = path; }

private:
    std::string searchFor(const std::string& name) const;
    void whereToLookChanged()
    {
        foundPaths_.clear();
        ++searchGeneration_;
    }
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    // Names already found, so that every label and effect does not walk the
    // search paths on disk again. Only hits are kept: a file that was missing
    // (a picture the host has yet to download) is looked for again.
    mutable std::unordered_map<std::string, std::string> foundPaths_;
    uint64_t searchGeneration_ = 0;
    std::string writablePath_;
};

} // namespace eng
