package com.qv.nw;

/**
 * What the desktop program (and its tests) call besides the host methods:
 * settings, the per-frame delivery of queued call-backs, the exit request
 * of the exit advertisement, and the host's recorded log.
 */
public final class HostRuntime {
    private HostRuntime() {}

    /** Called once the settings are in: prepares what the first request needs, off the main thread. */
    public static void start() {
        ServerRequests.warmUp();
    }

    /** Waits at most `millis` for what start() began; true when it is done. */
    public static boolean awaitStarted(long millis) {
        return ServerRequests.awaitWarmUp(millis);
    }

    public static void configure(String key, String value) {
        HostSettings.set(key, value);
    }

    /** Runs the call-backs that wait for the main thread; returns how many ran. */
    public static int deliver() {
        return MainThread.deliver();
    }

    public static boolean exitRequested() {
        return MainThread.exitRequested();
    }

    /** The address a request for `path` goes to now, or "" when none. */
    public static String serverAddress(String path) {
        java.net.URI address = ServerRequests.address(path);
        return address == null ? "" : address.toString();
    }

    /** Log lines since the last take, oldest first. */
    public static String[] takeLog() {
        return HostLog.takeLines();
    }

    /** Host method calls since the last take: "method(arg|arg)". */
    public static String[] takeCalls() {
        return HostLog.takeCalls();
    }

    /** Drops waiting call-backs and returns the settings to their start values. */
    public static void reset() {
        MainThread.reset();
        Notifier.reset();
        HostSettings.reset();
        HostLog.reset();
    }
}
