// One running program owns a data folder at a time.
//
// The owner holds an advisory lock (flock) on the file kFileName in the
// folder for as long as it runs, and writes its process id there so that a
// second program can say who has the folder. The operating system drops
// the lock when the owner ends, however it ends (a crash, kill -9), so a
// stale lock never locks anyone out. Within one process every world on the
// same folder shares one lock: they are the same program.
#pragma once

#include <memory>
#include <string>

namespace eng {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "orblix.lock";

    // Takes the lock on `folder`, or says in `why` why not (another
    // program holds it: its process id when known).
    static std::shared_ptr<DataFolderLock> acquire(const std::string& folder, std::string& why);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    DataFolderLock(std::string key, int fd) : key_(std::move(key)), fd_(fd) {}
    std::string key_; // the folder as registered in this process
    int fd_ = -1;
};

} // namespace eng
