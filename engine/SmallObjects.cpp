#include "engine/SmallObjects.h"

#include <mutex>
#include <vector>

namespace eng::smallObjects::detail {

constinit thread_local FreeLists tFree;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Every chunk ever taken, so that blocks stay valid (and reachable) for
// the whole run, whichever thread made or released them.
std::mutex& chunkLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<void*>& chunks()
{
    static auto* all = new std::vector<void*>(); // never freed: blocks may be in use at exit
    return *all;
}

} // namespace

void* takeFresh(std::size_t cls)
{
    const std::size_t blockBytes = (cls + 1) * kGrain;
    FreeLists& lists = tFree;
    if (static_cast<std::size_t>(lists.freshEnd[cls] - lists.fresh[cls]) < blockBytes) {
        char* chunk = static_cast<char*>(::operator new(kChunkBytes));
        {
            std::lock_guard<std::mutex> guard(chunkLock());
            chunks().push_back(chunk);
        }
        lists.fresh[cls] = chunk;
        lists.freshEnd[cls] = chunk + kChunkBytes / blockBytes * blockBytes;
    }
    void* block = lists.fresh[cls];
    lists.fresh[cls] += blockBytes;
    return block;
}

} // namespace eng::smallObjects::detail
