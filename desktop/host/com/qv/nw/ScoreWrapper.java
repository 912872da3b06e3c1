package com.qv.nw;

/**
 * The desktop host of Orblix: the host class the game calls through its
 * native bridge, with the same static methods and signatures as a phone's
 * host, and the game's twelve native call-backs. Each host method does the
 * desktop's own form of what a phone does (see the classes it hands over
 * to); every call-back into the game is queued and runs on the game's main
 * thread between frames (MainThread).
 *
 * Sections: native call-backs; requests and speech; store and videos;
 * pages, sharing and notifications; advertising and device facts; methods
 * offered but not called by the game.
 */
public class ScoreWrapper {
    // --- native call-backs, implemented by the game ---
    public static native void ApiHTTPResponse(String command, String body);
    public static native void ApiInAppResponse(String coins);
    public static native void ApiInAppAdResponse(String reward);
    public static native void ApiProductInfo1(String details);
    public static native void ApiRankUpdate(String rank);
    public static native void ApiResponse(String text);
    public static native void ApiStartChallenge(String challenge);
    public static native void ApiScoreUpdate(String value);
    public static native void ApiCoinUpdate(String amount, int operation);
    public static native void ApiScoreRestore(String backup);
    public static native String ApiOnBackup();
    public static native void ApiMiniGameDisabled();

    // --- requests and speech ---

    public static void ExecuteRequest(String path, String body, String command) {
        HostLog.call("ExecuteRequest", path, body, command);
        ServerRequests.send(path, body, command);
    }

    /** The older two-text form: a request whose reply carries no command name. */
    public static void ExecuteRequest(String path, String body) {
        HostLog.call("ExecuteRequest", path, body);
        ServerRequests.send(path, body, "");
    }

    public static void SpeakOut(String text) {
        HostLog.call("SpeakOut", text);
        Speech.say(text);
    }

    /** The game's data folder: downloaded pictures are looked for there. */
    public static String getFileDir() {
        HostLog.call("getFileDir");
        return HostSettings.text("files.dir");
    }

    // --- store and videos ---

    public static void showInAppPurchase(int market, int amount) {
        HostLog.call("showInAppPurchase", market, amount);
        SandboxStore.purchase(market, amount);
    }

    public static void GetProductDetails() {
        HostLog.call("GetProductDetails");
        SandboxStore.productDetails();
    }

    public static String getPrice() {
        HostLog.call("getPrice");
        return SandboxStore.price();
    }

    public static boolean isVideoAd() {
        HostLog.call("isVideoAd");
        return SandboxVideo.available();
    }

    public static void showVideoAd(int reward) {
        HostLog.call("showVideoAd", reward);
        SandboxVideo.show(reward);
    }

    // --- pages, sharing and notifications ---

    public static void showAppDownload(String packageId, int market) {
        HostLog.call("showAppDownload", packageId, market);
        WebPages.openStorePage("store page", packageId);
    }

    /** `text` is a share link, or the package id whose store page is shared. */
    public static void showAppSharing(String title, String text, int market) {
        HostLog.call("showAppSharing", title, text, market);
        String address = WebPages.isWebAddress(text) ? text : WebPages.storePage(text);
        if (address.isEmpty()) {
            HostLog.print("share " + title + ": " + text + " (no store page address is set: ORBLIX_STORE_PAGE)");
            return;
        }
        HostLog.print("share " + title + ": " + address);
        WebPages.open("share " + title, address);
    }

    public static void showAppRating(String title, String packageId, int market) {
        HostLog.call("showAppRating", title, packageId, market);
        WebPages.openStorePage("rate " + title, packageId);
    }

    public static void showFB() {
        HostLog.call("showFB");
        WebPages.openSetting("social page", "page.social", "ORBLIX_SOCIAL_PAGE");
    }

    public static void showCrossAd(int tile, int market) {
        HostLog.call("showCrossAd", tile, market);
        WebPages.openCrossAd(tile);
    }

    public static void setBonusNotification(int on) {
        HostLog.call("setBonusNotification", on);
        Notifier.setReminders(on != 0);
    }

    public static void scheduledNotification(int seconds) {
        HostLog.call("scheduledNotification", seconds);
        Notifier.remindIn(seconds);
    }

    // --- advertising and device facts ---

    public static void showAds(int on) {
        HostLog.call("showAds", on);
        HostLog.once("advertising: none on the desktop");
    }

    public static void showAds() {
        HostLog.call("showAds");
        HostLog.once("advertising: none on the desktop");
    }

    /** The exit advertisement: the desktop shows none and ends the game, as the phone's exit screen does. */
    public static void showPauseAds() {
        HostLog.call("showPauseAds");
        HostLog.info("advertising: no exit advertisement on the desktop; the game ends");
        MainThread.requestExit();
    }

    public static void startStopBannerAds(boolean start) {
        HostLog.call("startStopBannerAds", start);
        HostLog.once("advertising: no banner on the desktop");
    }

    /** The banner's height: the desktop shows none. */
    public static int getHeight() {
        HostLog.call("getHeight");
        return 0;
    }

    public static void setScreenOrientation(int orientation) {
        HostLog.call("setScreenOrientation", orientation);
        HostLog.info("the window keeps its portrait layout");
    }

    // --- methods offered but not called by the game ---

    public static void updateDownloadCount(String a, String b, int n) {
        HostLog.call("updateDownloadCount", a, b, n);
    }

    public static void showBonusGames(String text, boolean flag) {
        HostLog.call("showBonusGames", text, flag);
        WebPages.openSetting("bonus games", "page.games", "ORBLIX_GAMES_PAGE");
    }

    public static void addChallengeScore(int challenge, int score) {
        HostLog.call("addChallengeScore", challenge, score);
        HostLog.info("challenges: no platform challenge service on the desktop");
    }

    public static void showGames(int n) {
        HostLog.call("showGames", n);
        WebPages.openSetting("more games", "page.games", "ORBLIX_GAMES_PAGE");
    }

    public static void showLearboard(String text, int n) {
        HostLog.call("showLearboard", text, n);
        HostLog.info("leaderboard: no platform leaderboard on the desktop");
    }

    /** The host's own saved data: the desktop host keeps none. */
    public static String getDBData() {
        HostLog.call("getDBData");
        return "";
    }

    public static void updateTopScore(String game, String device, String text, int n) {
        HostLog.call("updateTopScore", game, device, text, n);
        HostLog.info("leaderboard: no platform leaderboard on the desktop");
    }
}
