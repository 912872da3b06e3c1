// The platform host of the web page: the game's bridge calls (javaInvoke)
// go to the page's host (web/host.js) through the bridge's host handler,
// and the page calls the game back through orblix_host_callback, which
// hands each call-back to the same HostCallbacks the phone's exports use.
#pragma once

namespace eng {
class World;
}

namespace web {

// From now on every bridge call of this thread goes to the page's host.
void installWebHost(eng::World& world);

} // namespace web
