package com.qv.nw;

import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The desktop host's log. Every line goes to standard error (unless the
 * "quiet" setting is on) and into a short in-memory record that the native
 * side can read back. Host method calls are traced into a record of their
 * own, with their arguments; the trace is printed only with ORBLIX_LOG=debug,
 * and then with request bodies (account data) by their size only. The
 * server credential is never written here.
 */
final class HostLog {
    private static final int KEPT = 500;
    private static final List<String> lines = new ArrayList<>();
    private static final List<String> calls = new ArrayList<>();
    private static final boolean TRACE = "debug".equalsIgnoreCase(System.getenv("ORBLIX_LOG"));
    private static final Set<String> said = ConcurrentHashMap.newKeySet();

    private HostLog() {}

    /** A line about what the host did (speech spoken, a purchase, a failed request). */
    static void info(String line) {
        keep(lines, line);
        if (!HostSettings.flag("quiet")) System.err.println("DesktopHost: " + line);
    }

    /** Like info, but only the first time in a run (the host's lasting limits). */
    static void once(String line) {
        if (said.add(line)) info(line);
    }

    /** A line meant for the player: an address to open by hand, a share text. */
    static void print(String line) {
        keep(lines, line);
        if (!HostSettings.flag("quiet")) System.out.println(line);
    }

    /**
     * Records one call of a host method with its arguments. A test may name
     * the method in the "test.fault" setting: that call then throws, as a
     * failing host would.
     */
    static void call(String method, Object... args) {
        StringBuilder text = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) text.append('|');
            text.append(args[i]);
        }
        String line = text.append(')').toString();
        keep(calls, line);
        // Request bodies carry account data (passwords among it): the printed
        // trace gives their size only.
        if (TRACE) {
            String shown = method.equals("ExecuteRequest") && args.length > 1
                    ? method + "(" + args[0] + "|<" + String.valueOf(args[1]).length() + " characters>"
                            + (args.length > 2 ? "|" + args[2] : "") + ")"
                    : line;
            System.err.println("DesktopHost: call " + shown);
        }
        if (method.equals(HostSettings.text("test.fault"))) {
            HostSettings.set("test.fault", "");
            throw new IllegalStateException("injected fault in " + method);
        }
    }

    static String[] takeLines() {
        return take(lines);
    }

    static String[] takeCalls() {
        return take(calls);
    }

    private static void keep(List<String> list, String line) {
        synchronized (list) {
            if (list.size() == KEPT) list.remove(0);
            list.add(line);
        }
    }

    private static String[] take(List<String> list) {
        synchronized (list) {
            String[] out = list.toArray(new String[0]);
            list.clear();
            return out;
        }
    }

    /** Forgets which lines were said once (a fresh start for a test). */
    static void reset() {
        said.clear();
        takeLines();
        takeCalls();
    }
}
