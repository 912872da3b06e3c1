// The desktop host: the Java class com.qv.nw.ScoreWrapper (desktop/host/)
// running in a Java machine inside the desktop program, called by the game
// through its native bridge exactly as a phone's host is, and calling the
// game back through the same twelve exported Java_com_qv_nw_ScoreWrapper_*
// functions, registered with the class at start.
//
// The host queues every call-back; HostDelivery runs them on the main
// thread once a frame, so the game stays single-threaded and no frame
// waits for the network, speech or a sandbox purchase.
#pragma once

#include "engine/Ref.h"

#include <string>
#include <vector>

namespace eng {
class World;
}

namespace desktop {

class DesktopHost {
public:
    struct Options {
        std::string jar;                     // the host's classes; "" : defaultJar()
        std::string filesDir;                // the game's data folder, the host's files folder
        std::vector<std::string> jvmOptions; // added to the machine's own
    };

    // Starts the machine and the host, once per process; a later call
    // gives the first one's outcome. On failure `error` says why, and the
    // bridge keeps its no-host path.
    static bool start(const Options& options, std::string& error);
    static bool running();

    // A host setting by name (see HostSettings.java).
    static void configure(const std::string& key, const std::string& value);
    // Runs the call-backs the host has queued, on the calling thread;
    // returns how many ran.
    static int deliverPending();
    // The host was asked to end the game (its exit advertisement).
    static bool exitRequested();

    // $ORBLIX_HOST_JAR, else the build's jar for the build's program, else
    // PREFIX/lib/orblix/orblix-host.jar of the installed program.
    static std::string defaultJar();
};

// Delivers the host's call-backs in every frame of `world` (a per-frame
// update of its scheduler) and ends the director when the host asks the
// game to end. Does nothing while no host runs.
class HostDelivery {
public:
    explicit HostDelivery(eng::World& world);
    ~HostDelivery();
    HostDelivery(const HostDelivery&) = delete;
    HostDelivery& operator=(const HostDelivery&) = delete;

private:
    eng::World& world_;
    eng::RefPtr<eng::Ref> target_;
};

// The desktop program's start: the host with the game's data folder, or
// one line on standard error saying why the game runs without one.
bool startDesktopHost(const std::string& dataDir);

} // namespace desktop
