#include "engine/NotificationCenter.h"

#include "engine/World.h"

#include <algorithm>

namespace eng {

NotificationCenter& notifications()
{
    return World::current()->notifications();
}

void NotificationCenter::addObserver(Ref* target, Callback fn, const std::string& name)
{
    for (const Observer& o : observers_) {
        // One observer per (target, name): a second registration is ignored.
        if (target && o.raw == target && o.name == name && *o.active && o.target.get()) return;
    }
    observers_.push_back(
        {WeakPtr<Ref>(target), target, std::move(fn), name, std::make_shared<bool>(true)});
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name)
{
    std::erase_if(observers_, [&](Observer& o) {
        if (o.raw != target || o.name != name) return false;
        *o.active = false; // a post in progress skips it
        return true;
    });
}

int NotificationCenter::removeAllObservers(Ref* target)
{
    int removed = 0;
    std::erase_if(observers_, [&](Observer& o) {
        if (o.raw != target) return false;
        *o.active = false;
        ++removed;
        return true;
    });
    return removed;
}

void NotificationCenter::postNotification(const std::string& name, const Object& object)
{
    // The observers registered now, and a copy of the object: an observer
    // may destroy whatever owned the caller's text.
    const Object payload = object;
    std::vector<Observer> receivers;
    for (const Observer& o : observers_)
        if (o.name == name) receivers.push_back(o);
    bool stale = false;
    for (const Observer& o : receivers) {
        if (!*o.active) continue; // removed during this post
        if (o.raw && !o.target.get()) {
            stale = true; // destroyed without unsubscribing
            continue;
        }
        RefPtr<Ref> keep(o.raw && o.raw->referenceCount() > 0 ? o.raw : nullptr);
        o.fn(payload);
    }
    if (stale)
        std::erase_if(observers_, [](const Observer& o) { return o.raw && !o.target.get(); });
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    return std::count_if(observers_.begin(), observers_.end(), [&](const Observer& o) {
        return o.name == name && (!o.raw || o.target.get());
    });
}

} // namespace eng
