// Where a desktop window stands and how big it is when not full screen (in
// window points), and whether it is full screen: what the desktop program
// remembers between runs.
#pragma once

namespace eng {

struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlacement&) const = default;
};

} // namespace eng
