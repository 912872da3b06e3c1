package com.qv.nw;

/**
 * A rewarded video that is a countdown of "video.seconds", one at a time.
 * At its end it is approved (ApiInAppAdResponse with the reward, as a real
 * video's end would call back), declined (the video failed to play) or
 * cancelled (the player closed it early), as the "video" setting says;
 * "none" means that no video is ever ready.
 */
final class SandboxVideo {
    private static volatile boolean playing = false;

    private SandboxVideo() {}

    static boolean available() {
        return !HostSettings.text("video").equals("none") && !playing;
    }

    static void show(int reward) {
        if (HostSettings.text("video").equals("none")) {
            HostLog.info("sandbox video: no video is ready");
            return;
        }
        if (playing) {
            HostLog.info("sandbox video: a video is already playing");
            return;
        }
        playing = true;
        long seconds = Math.round(HostSettings.seconds("video.seconds", 3));
        HostLog.info("sandbox video: playing, " + seconds + " s");
        tick(seconds, reward);
    }

    private static void tick(long left, int reward) {
        if (left > 0) {
            Commands.later(1, () -> {
                if (left > 1) HostLog.info("sandbox video: " + (left - 1) + " s left");
                tick(left - 1, reward);
            });
            return;
        }
        playing = false;
        switch (HostSettings.text("video")) {
            case "decline":
                HostLog.info("sandbox video: the video could not be played; no reward");
                break;
            case "cancel":
                HostLog.info("sandbox video: closed before the end; no reward");
                break;
            default:
                HostLog.info("sandbox video: watched; reward " + reward);
                MainThread.post("ApiInAppAdResponse", () -> ScoreWrapper.ApiInAppAdResponse(Integer.toString(reward)));
        }
    }
}
