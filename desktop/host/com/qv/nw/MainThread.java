package com.qv.nw;

import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * Call-backs into the game wait here until the game's frame loop collects
 * them: the game is single-threaded, so every native call-back runs on its
 * main thread, between frames. Posting never blocks; delivering runs only
 * what was waiting when it began, so a call-back that leads to another one
 * cannot keep a frame from ending.
 */
final class MainThread {
    private static final ConcurrentLinkedQueue<Named> pending = new ConcurrentLinkedQueue<>();
    private static volatile boolean exitRequested = false;

    private record Named(String what, Runnable task) {}

    private MainThread() {}

    /** Queues a call-back for the next frame; `what` names it in the log should it fail. */
    static void post(String what, Runnable task) {
        pending.add(new Named(what, task));
    }

    /** Runs the waiting call-backs on the calling (main) thread; returns how many ran. */
    static int deliver() {
        int count = pending.size();
        int ran = 0;
        for (int i = 0; i < count; i++) {
            Named next = pending.poll();
            if (next == null) break;
            try {
                next.task().run();
            } catch (RuntimeException e) {
                HostLog.info("call-back " + next.what() + " failed: " + e);
            }
            ran++;
        }
        return ran;
    }

    static void requestExit() {
        exitRequested = true;
    }

    static boolean exitRequested() {
        return exitRequested;
    }

    /** Drops what waits and forgets an exit request (a fresh start for a test). */
    static void reset() {
        pending.clear();
        exitRequested = false;
    }
}
