#include "engine/SmallObjects.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORBLIX_PLAIN_ALLOCATION 1
#endif

namespace eng::smallObjects {
#ifndef ORBLIX_PLAIN_ALLOCATION
namespace {

constexpr std::size_t kGrain = 16;     // block sizes are multiples of this
constexpr std::size_t kLargest = 1024; // bigger objects use the general allocator
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Per size class: the blocks given back, and the untouched rest of the
// newest chunk, handed out from its front (a new chunk's pages are only
// touched as its blocks are used).
struct FreeLists {
    FreeBlock* head[kClasses] = {};
    char* fresh[kClasses] = {};
    char* freshEnd[kClasses] = {};
};

thread_local FreeLists tFree;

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

std::size_t classOf(std::size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

// Kept out of line, so that the common path (a block given back) stays short.
[[gnu::noinline]] void* takeFresh(std::size_t cls)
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

} // namespace
#endif

void* allocate(std::size_t size)
{
#ifndef ORBLIX_PLAIN_ALLOCATION
    if (size > 0 && size <= kLargest) {
        FreeBlock*& head = tFree.head[classOf(size)];
        if (!head) return takeFresh(classOf(size));
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
#endif
    return ::operator new(size);
}

void release(void* block, std::size_t size) noexcept
{
    if (!block) return;
#ifndef ORBLIX_PLAIN_ALLOCATION
    if (size > 0 && size <= kLargest) {
        auto* free = static_cast<FreeBlock*>(block);
        FreeBlock*& head = tFree.head[classOf(size)];
        free->next = head;
        head = free;
        return;
    }
#endif
    // The unsized form: compilers that leave sized deallocation off by
    // default have no two-argument global delete.
    (void)size;
    ::operator delete(block);
}

} // namespace eng::smallObjects
