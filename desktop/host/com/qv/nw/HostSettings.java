package com.qv.nw;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Settings of the desktop host, by name. The native side hands over what it
 * owns (the game server's address and credential, the files folder); the
 * rest starts from the environment and can be changed at any time (tests
 * do). Every value is text; a missing one reads as "".
 *
 * <pre>
 * server.host        host name with optional ":port" of the game server
 * server.credential  text sent after "Basic " in the authorisation header
 * server.plainhttp   "1": plain HTTP even to a server that is not on the loopback
 * request.seconds    time limit of one request (ORBLIX_REQUEST_SECONDS, 15)
 * files.dir          the game's data folder
 * speech             speak | log | off | wav:FOLDER (ORBLIX_SPEECH)
 * store              approve | decline | cancel (ORBLIX_SANDBOX_STORE)
 * store.seconds      time the sandbox store takes to answer (1)
 * store.price        the price text of the coin pack
 * video              approve | decline | cancel | none (ORBLIX_SANDBOX_VIDEO)
 * video.seconds      length of the sandbox video's countdown (ORBLIX_SANDBOX_VIDEO_SECONDS, 3)
 * opener             command that opens a web address, or "print" (ORBLIX_OPENER)
 * notifier           command that shows a notification, or "log" (ORBLIX_NOTIFIER)
 * page.store         store page address; "%s" stands for the package id (ORBLIX_STORE_PAGE)
 * page.social        the game's social page (ORBLIX_SOCIAL_PAGE)
 * page.crossad       cross-ad address; "%d" stands for the tile number (ORBLIX_CROSSAD_PAGE)
 * page.games         the maker's games page (ORBLIX_GAMES_PAGE)
 * quiet              "1": nothing is printed, lines are only recorded
 * test.fault         name of a host method whose next call throws
 * </pre>
 */
final class HostSettings {
    private static final Map<String, String> values = new ConcurrentHashMap<>();

    static {
        reset();
    }

    private HostSettings() {}

    /** Back to the values the environment gives; what the native side set is kept. */
    static void reset() {
        String[] kept = {"server.host", "server.credential", "server.plainhttp", "files.dir"};
        Map<String, String> native_ = new ConcurrentHashMap<>();
        for (String key : kept) {
            String v = values.get(key);
            if (v != null) native_.put(key, v);
        }
        values.clear();
        values.putAll(native_);
        fromEnvironment("request.seconds", "ORBLIX_REQUEST_SECONDS", "15");
        fromEnvironment("speech", "ORBLIX_SPEECH", hasSpeakers() ? "speak" : "log");
        fromEnvironment("store", "ORBLIX_SANDBOX_STORE", "approve");
        values.put("store.seconds", "1");
        values.put("store.price", "free (sandbox store)");
        fromEnvironment("video", "ORBLIX_SANDBOX_VIDEO", "approve");
        fromEnvironment("video.seconds", "ORBLIX_SANDBOX_VIDEO_SECONDS", "3");
        fromEnvironment("opener", "ORBLIX_OPENER", desktopCommand("xdg-open", "print"));
        fromEnvironment("notifier", "ORBLIX_NOTIFIER", desktopCommand("notify-send", "log"));
        fromEnvironment("page.store", "ORBLIX_STORE_PAGE", "");
        fromEnvironment("page.social", "ORBLIX_SOCIAL_PAGE", "");
        fromEnvironment("page.crossad", "ORBLIX_CROSSAD_PAGE", "");
        fromEnvironment("page.games", "ORBLIX_GAMES_PAGE", "");
    }

    static void set(String key, String value) {
        values.put(key, value == null ? "" : value);
    }

    static String text(String key) {
        return values.getOrDefault(key, "");
    }

    static boolean flag(String key) {
        String v = text(key);
        return v.equals("1") || v.equalsIgnoreCase("true") || v.equalsIgnoreCase("yes");
    }

    /** A time in seconds; a value that is not a number of 0 or more gives `fallback`. */
    static double seconds(String key, double fallback) {
        try {
            double v = Double.parseDouble(text(key));
            return Double.isFinite(v) && v >= 0 ? v : fallback;
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    private static void fromEnvironment(String key, String variable, String fallback) {
        String v = System.getenv(variable);
        values.put(key, v != null && !v.isEmpty() ? v : fallback);
    }

    // SDL's dummy and disk audio drivers mean the game runs without speakers
    // (a virtual screen, a test): speech then becomes a log line.
    private static boolean hasSpeakers() {
        String driver = System.getenv("SDL_AUDIODRIVER");
        return driver == null || !(driver.equals("dummy") || driver.equals("disk"));
    }

    // A desktop tool is used only where it exists and a desktop session runs.
    private static String desktopCommand(String name, String otherwise) {
        boolean session = System.getenv("DISPLAY") != null || System.getenv("WAYLAND_DISPLAY") != null;
        return session && Commands.onPath(name) != null ? name : otherwise;
    }
}
