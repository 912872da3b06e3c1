package com.qv.nw;

/**
 * Desktop notifications through the notifier (setting "notifier",
 * notify-send where a desktop session runs), or a log line when there is
 * none. The bonus reminder can be switched off; a reminder scheduled while
 * it is on shows after its delay unless it is switched off meanwhile.
 */
final class Notifier {
    private static volatile boolean remindersOn = true;
    private static volatile int generation = 0; // a switch-off cancels what was scheduled

    private Notifier() {}

    static void show(String title, String text) {
        String notifier = HostSettings.text("notifier");
        if (!notifier.isEmpty() && !notifier.equals("log") && Commands.onPath(notifier) != null
                && Commands.start("notification", notifier, "--", title, text)) {
            HostLog.info("notification: " + title + ": " + text);
            return;
        }
        HostLog.info("notification (no notifier): " + title + ": " + text);
    }

    static void setReminders(boolean on) {
        remindersOn = on;
        if (!on) generation++;
        show("Orblix", on ? "Bonus reminders are on" : "Bonus reminders are off");
    }

    static void remindIn(int seconds) {
        if (!remindersOn) {
            HostLog.info("notification: bonus reminders are off; none scheduled");
            return;
        }
        int scheduledIn = generation;
        Commands.later(Math.max(0, seconds), () -> {
            if (remindersOn && generation == scheduledIn) show("Orblix", "Your bonus is waiting: come back and play!");
        });
    }

    static void reset() {
        remindersOn = true;
        generation++;
    }
}
