// Memory for the many small engine objects that live a fraction of a
// second (actions, effect sprites, labels): blocks of a few sizes kept on
// free lists of the thread that releases them, so that making and dropping
// them does not go through the general allocator each time. Blocks come
// from chunks that are kept for the whole run. In a sanitizer build every
// block comes from the general allocator, so that use after release is
// still caught.
#pragma once

#include <cstddef>

namespace eng::smallObjects {

void* allocate(std::size_t size);
// `size` must be the size given to allocate().
void release(void* block, std::size_t size) noexcept;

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
