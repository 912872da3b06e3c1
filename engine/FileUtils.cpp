#include "engine/FileUtils.h"

#include "engine/KeyValueStore.h"
#include "engine/World.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace eng {
namespace {

std::string builtInAssetRoot()
{
    if (const char* env = std::getenv("ORBLIX_ASSETS"); env && *env) return env;
#ifdef ORBLIX_ASSET_ROOT
    return ORBLIX_ASSET_ROOT;
#else
    return "assets";
#endif
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string join(const std::string& dir, const std::string& name)
{
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

template <class Container> Container readWhole(const std::string& path)
{
    Container out;
    if (path.empty()) return out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
}

} // namespace

FileUtils::FileUtils() : assetRoot_(builtInAssetRoot()) {}

FileUtils* FileUtils::getInstance()
{
    World* world = World::current();
    return world ? &world->files() : nullptr;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    searchPaths_ = paths;
    foundPaths_.clear();
}

void FileUtils::addSearchPath(const std::string& path)
{
    searchPaths_.push_back(path);
    foundPaths_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    if (name.empty()) return "";
    if (auto it = foundPaths_.find(name); it != foundPaths_.end()) return it->second;
    std::string path = searchFor(name);
    if (!path.empty()) foundPaths_.emplace(name, path);
    return path;
}

std::string FileUtils::searchFor(const std::string& name) const
{
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    // Relative search paths are resolved now, so a later setAssetRoot applies to them.
    for (const std::string& dir : searchPaths_) {
        std::string path = join(isAbsolute(dir) ? dir : join(assetRoot_, dir), name);
        if (isRegularFile(path)) return path;
    }
    std::string path = join(assetRoot_, name);
    return isRegularFile(path) ? path : "";
}

bool FileUtils::isFileExist(const std::string& name) const
{
    return !fullPathForFilename(name).empty();
}

std::string FileUtils::getStringFromFile(const std::string& name) const
{
    return readWhole<std::string>(fullPathForFilename(name));
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const
{
    return readWhole<std::vector<unsigned char>>(fullPathForFilename(name));
}

std::string FileUtils::getWritablePath() const
{
    std::string dir = writablePath_.empty() ? defaultDataDir() : writablePath_;
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

} // namespace eng
