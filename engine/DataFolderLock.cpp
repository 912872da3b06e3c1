#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace eng {
namespace {

// The locks this process holds, by folder.
std::map<std::string, std::weak_ptr<DataFolderLock>>& held()
{
    static std::map<std::string, std::weak_ptr<DataFolderLock>> locks;
    return locks;
}

// Worlds on several threads may open data folders at once.
std::mutex& heldLock()
{
    static std::mutex lock;
    return lock;
}

std::string folderKey(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : canonical.string();
}

std::string holderOf(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pid += text[i];
    return pid;
}

} // namespace

std::shared_ptr<DataFolderLock> DataFolderLock::acquire(const std::string& folder, std::string& why)
{
    const std::string key = folderKey(folder);
    std::lock_guard<std::mutex> guard(heldLock());
    if (auto it = held().find(key); it != held().end())
        if (auto lock = it->second.lock()) return lock;

    const std::string path = (std::filesystem::path(folder) / kFileName).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = "cannot lock the data folder " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const std::string pid = holderOf(fd);
            why = "the data folder " + folder + " is in use by another running game" +
                  (pid.empty() ? std::string() : " (process " + pid + ")");
        } else {
            why = "cannot lock the data folder " + folder + ": " + std::strerror(error);
        }
        ::close(fd);
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        // Only for the message of a second program: a failed write changes nothing else.
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    std::shared_ptr<DataFolderLock> lock(new DataFolderLock(key, fd));
    held()[key] = lock;
    return lock;
}

DataFolderLock::~DataFolderLock()
{
    {
        std::lock_guard<std::mutex> guard(heldLock());
        auto it = held().find(key_);
        // Another thread may have taken the folder anew since this lock's last holder let go.
        if (it != held().end() && it->second.expired()) held().erase(it);
    }
    if (fd_ >= 0) ::close(fd_); // closing drops the lock
}

} // namespace eng
