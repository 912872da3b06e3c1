package com.qv.nw;

import java.io.File;
import java.io.IOException;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * Desktop programs the host starts (the opener, the notifier, the speech
 * synthesiser) and the one background thread that times the sandbox store
 * and video. Programs are started with an argument list, never through a
 * shell, so no text from the game or a server can change what runs.
 */
final class Commands {
    private static final ScheduledExecutorService timer =
            Executors.newSingleThreadScheduledExecutor(runnable -> {
                Thread t = new Thread(runnable, "desktop-host-timer");
                t.setDaemon(true);
                return t;
            });

    private Commands() {}

    /** The absolute path of `name` on PATH (or `name` itself when it holds a slash and exists); null when absent. */
    static String onPath(String name) {
        if (name.indexOf('/') >= 0) return new File(name).canExecute() ? name : null;
        String path = System.getenv("PATH");
        if (path == null) return null;
        for (String dir : path.split(File.pathSeparator)) {
            if (dir.isEmpty()) continue;
            File candidate = new File(dir, name);
            if (candidate.isFile() && candidate.canExecute()) return candidate.getPath();
        }
        return null;
    }

    /**
     * Starts a program and lets it run on its own; its output is discarded.
     * Returns false (and logs why) when it could not be started.
     */
    static boolean start(String what, String... argv) {
        try {
            new ProcessBuilder(argv)
                    .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                    .redirectError(ProcessBuilder.Redirect.DISCARD)
                    .start()
                    .getOutputStream()
                    .close();
            return true;
        } catch (IOException | RuntimeException e) {
            HostLog.info(what + ": could not start " + argv[0] + " (" + e.getMessage() + ")");
            return false;
        }
    }

    /** Runs `task` on the host's timer thread after `seconds`. */
    static void later(double seconds, Runnable task) {
        timer.schedule(() -> {
            try {
                task.run();
            } catch (RuntimeException e) {
                HostLog.info("timer task failed: " + e);
            }
        }, Math.round(seconds * 1000), TimeUnit.MILLISECONDS);
    }
}
