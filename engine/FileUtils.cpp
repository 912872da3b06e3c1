/*
 * Turns asset names into paths on disk and reads files whole. A name is looked up first among
 * earlier hits, then in the search paths in order, and last in the asset root itself; the string
 * and data getters pass the result to one shared reader. A change of the search paths drops the
 * remembered hits, since another folder may now win.
 */
#include "engine/FileUtils.h"

#include "engine/InstallLayout.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace eng {
namespace {

std::string builtInAssetRoot()
{
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("ORBLIX_ASSETS"); env && *env) return env;
#ifdef ORBLIX_ASSET_ROOT
    if (runsFromBuildTree()) return ORBLIX_ASSET_ROOT;
#endif
    // An installed program: its pictures, sounds and fonts under its own prefix.
    const std::string installed = installedPath("share/orblix");
    return installed.empty() ? "assets" : installed;
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// An empty `dir` leaves the name as it is, so it stays relative to the working directory; "a" and
// "a/" both give "a/x" for "x".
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

// One open, one fstat and reads straight into the container: the size is
// known up front, and a file that grows meanwhile is still read to its end.
template <class Container>
bool readWhole(const std::string& path, Container& out, FileUtils::Stamp* stamp)
{
    out.clear();
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    // Taken before the reading starts: if the file is rewritten meanwhile, the caller holds the
    // older stamp, and a later comparison can still tell.
    if (stamp) {
        stamp->modifiedNs =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        stamp->size = static_cast<long long>(st.st_size);
    }
    // One byte more than the size, so that the read that finds the end
    // needs no second buffer.
    size_t capacity = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
    size_t used = 0;
    bool ok = true;
    for (;;) {
        // A file of 100 bytes starts with room for 101: the first read can bring 100, the next
        // asks for one more and gets 0. If the file has grown and fills the 101, the room doubles
        // to 202.
        if (used == capacity) capacity *= 2;
        out.resize(capacity);
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + used, capacity - used);
        if (n > 0) {
            used += static_cast<size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // A read interrupted by a signal is tried again; any other error drops what came so
            // far, so that nobody gets half a file.
            ok = false;
            break;
        }
    }
    ::close(fd);
    out.resize(ok ? used : 0);
    return ok;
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
    whereToLookChanged();
}

void FileUtils::addSearchPath(const std::string& path)
{
    searchPaths_.push_back(path);
    whereToLookChanged();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    if (name.empty()) return "";
    // A hit is not checked on disk again: a file deleted since is still reported until the search
    // paths or the root change.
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
    // A missing file and an empty one both give an empty string; readFile tells them apart.
    std::string out;
    readWhole(fullPathForFilename(name), out, nullptr);
    return out;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const
{
    std::vector<unsigned char> out;
    readWhole(fullPathForFilename(name), out, nullptr);
    return out;
}

bool FileUtils::readFile(const std::string& path, std::string& out, Stamp* stamp)
{
    return readWhole(path, out, stamp);
}

std::string FileUtils::getWritablePath() const
{
    std::string dir = writablePath_.empty() ? defaultDataDir() : writablePath_;
    // An empty folder stays empty: with a slash added it would name the root of the file system.
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

} // namespace eng
