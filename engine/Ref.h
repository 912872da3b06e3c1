// Reference counting for shared engine objects.
//
// Ownership rules, written down once:
//  - Shared objects derive from Ref and are held through RefPtr<T>; the
//    count lives in the object (intrusive), so a raw pointer can be turned
//    back into a RefPtr at any time without a second control block.
//  - Game code never calls retain or release by hand: RefPtr does.
//  - Their memory comes from the small-object pool (SmallObjects.h).
//  - WeakPtr<T> observes a Ref without keeping it alive; get() returns
//    nullptr once the object is gone. Timers, observers and table cells use
//    it so that they never call into a freed object.
#pragma once

#include "engine/SmallObjects.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    int referenceCount() const { return refs_; }

    // Shared objects are many and mostly short-lived (actions, effect
    // sprites): their memory comes from the small-object pool.
    static void* operator new(std::size_t size) { return smallObjects::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        smallObjects::release(block, size);
    }

    // Shared liveness flag for weak observers; created on first use.
    const std::shared_ptr<bool>& aliveFlag() const;

private:
    template <class T> friend class RefPtr;
    friend class Scheduler;
    friend class ActionManager;
    void retain() { ++refs_; }
    void release()
    {
        if (--refs_ == 0) delete this;
    }

    int refs_ = 0;
    // Kept by the scheduler (in what would be padding): how many timers
    // and per-frame updates name this object, and in how many schedulers'
    // paused lists it stands, so that an object with none costs no search.
    uint16_t timersHeld_ = 0;
    uint8_t pausedIn_ = 0;
    mutable std::shared_ptr<bool> alive_;
};

template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adopts or shares `p`: intrusive counting makes both the same thing.
    RefPtr(T* p) : p_(p)
    {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    ~RefPtr()
    {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

    void reset() { *this = RefPtr(); }

private:
    T* p_ = nullptr;
};

template <class T, class... Args> RefPtr<T> makeRef(Args&&... args)
{
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U> RefPtr<T> dynamicRefCast(const RefPtr<U>& p)
{
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

template <class T> class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* p) : p_(p)
    {
        if (p_) alive_ = p_->aliveFlag();
    }
    WeakPtr(const RefPtr<T>& p) : WeakPtr(p.get()) {}

    // The object, or nullptr once it has been destroyed.
    T* get() const { return (p_ && alive_ && *alive_) ? p_ : nullptr; }
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    bool expired() const { return get() == nullptr; }

private:
    T* p_ = nullptr;
    std::shared_ptr<bool> alive_;
};

} // namespace eng
