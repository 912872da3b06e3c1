// Broadcast notifications by name. An observer is (target, call-back,
// name). A post delivers its object (a text, or none) synchronously to
// every observer registered when the post began; observers added during a
// post wait for the next one, observers removed during a post are not
// called. An observer whose target was destroyed without removing itself is
// skipped and dropped.
#pragma once

#include "engine/Ref.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
public:
    // The object of a notification: a text, or none.
    using Object = std::optional<std::string>;
    using Callback = std::function<void(const Object&)>;

    void addObserver(Ref* target, Callback fn, const std::string& name);
    void removeObserver(Ref* target, const std::string& name);
    // Removes every observer of target; returns how many were removed.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, const Object& object = std::nullopt);
    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        WeakPtr<Ref> target;
        Ref* raw;
        Callback fn;
        std::string name;
        std::shared_ptr<bool> active;
    };
    std::vector<Observer> observers_;
};

// The current world's notification centre.
NotificationCenter& notifications();

} // namespace eng
