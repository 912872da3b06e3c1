// Memory for the many small engine objects that live a fraction of a
// second (actions, effect sprites, labels): blocks of a few sizes kept on
// free lists of the thread that releases them, so that making and dropping
// them does not go through the general allocator each time. Blocks come
// from chunks that are kept for the whole run. In a sanitizer build every
// block comes from the general allocator, so that use after release is
// still caught.
//
// Taking and giving back a block are a few instructions on this thread's
// lists, so they are inline; only a new chunk goes out of line.
#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ORBLIX_PLAIN_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) // clang's way of saying the same
#define ORBLIX_PLAIN_ALLOCATION 1
#endif
#endif

namespace eng::smallObjects {

namespace detail {
constexpr std::size_t kGrain = 16;     // block sizes are multiples of this
constexpr std::size_t kLargest = 1024; // bigger objects use the general allocator
constexpr std::size_t kClasses = kLargest / kGrain;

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

extern constinit thread_local FreeLists tFree;

constexpr std::size_t classOf(std::size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

// A block from the newest chunk, or from a new chunk.
void* takeFresh(std::size_t cls);
} // namespace detail

inline void* allocate(std::size_t size)
{
#ifndef ORBLIX_PLAIN_ALLOCATION
    if (size > 0 && size <= detail::kLargest) {
        detail::FreeBlock*& head = detail::tFree.head[detail::classOf(size)];
        if (!head) return detail::takeFresh(detail::classOf(size));
        detail::FreeBlock* block = head;
        head = block->next;
        return block;
    }
#endif
    return ::operator new(size);
}

// `size` must be the size given to allocate().
inline void release(void* block, std::size_t size) noexcept
{
    if (!block) return;
#ifndef ORBLIX_PLAIN_ALLOCATION
    if (size > 0 && size <= detail::kLargest) {
        auto* free = static_cast<detail::FreeBlock*>(block);
        detail::FreeBlock*& head = detail::tFree.head[detail::classOf(size)];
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

// A standard allocator over these blocks, for the short lists inside such
// objects (the parts of a sequence of actions).
template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(smallObjects::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { smallObjects::release(p, n * sizeof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

} // namespace eng::smallObjects
