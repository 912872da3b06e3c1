package com.qv.nw;

import java.io.File;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * Spoken feedback through espeak-ng, on a thread of its own: the caller
 * never waits. One utterance sounds at a time; what the game asks to say
 * meanwhile waits in a single slot, where a newer text replaces an older
 * one, so speech never falls behind the game. The text reaches espeak-ng on
 * its standard input, never as an argument it could read as an option.
 *
 * Modes (setting "speech"): speak, log (a log line instead of sound), off,
 * and wav:FOLDER, which writes each utterance to FOLDER/utterance-N.wav.
 */
final class Speech {
    private static final long LONGEST_SECONDS = 30;
    private static final Object lock = new Object();
    private static final ExecutorService worker = Executors.newSingleThreadExecutor(runnable -> {
        Thread t = new Thread(runnable, "desktop-host-speech");
        t.setDaemon(true);
        return t;
    });
    private static boolean speaking = false; // guarded by lock
    private static String waiting = null;    // guarded by lock
    private static int written = 0;          // utterances written in wav mode
    private static boolean missingReported = false;

    private Speech() {}

    static void say(String text) {
        String mode = HostSettings.text("speech");
        if (text.isBlank() || mode.equals("off")) return;
        if (mode.equals("log")) {
            HostLog.info("speech: " + text);
            return;
        }
        synchronized (lock) {
            if (speaking) {
                waiting = text;
                return;
            }
            speaking = true;
        }
        worker.execute(() -> speakFrom(text));
    }

    private static void speakFrom(String first) {
        String text = first;
        while (text != null) {
            speakNow(text);
            synchronized (lock) {
                text = waiting;
                waiting = null;
                if (text == null) speaking = false;
            }
        }
    }

    private static void speakNow(String text) {
        String mode = HostSettings.text("speech");
        ProcessBuilder command;
        if (mode.startsWith("wav:")) {
            File file = new File(mode.substring(4), "utterance-" + (++written) + ".wav");
            command = new ProcessBuilder("espeak-ng", "-b", "1", "-w", file.getPath(), "--stdin");
        } else {
            command = new ProcessBuilder("espeak-ng", "-b", "1", "--stdin");
        }
        command.redirectOutput(ProcessBuilder.Redirect.DISCARD).redirectError(ProcessBuilder.Redirect.DISCARD);
        try {
            Process process = command.start();
            try (OutputStream in = process.getOutputStream()) {
                in.write(text.getBytes(StandardCharsets.UTF_8));
            }
            if (!process.waitFor(LONGEST_SECONDS, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                HostLog.info("speech: espeak-ng took too long and was stopped");
            } else if (process.exitValue() != 0) {
                HostLog.info("speech: espeak-ng failed with status " + process.exitValue());
            } else {
                HostLog.info("spoke: " + text);
            }
        } catch (IOException e) {
            if (!missingReported) HostLog.info("speech: espeak-ng could not be started; nothing is spoken");
            missingReported = true;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
