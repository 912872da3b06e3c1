package com.qv.nw;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * The platform host as the bridge tests see it: declares the game's native
 * call-backs, offers every static method the game calls, records each call
 * (method name and arguments in order) and answers with configurable values.
 */
public class ScoreWrapper {
    // --- call-backs implemented by the game library ---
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

    // --- answers of the host methods that return something ---
    // Tests change them; reset() puts back these values.
    public static String fileDir;
    public static String price;
    public static boolean videoAd;
    public static int height;
    public static String dbData;
    /** When set, the next host method records its call and then throws. */
    public static boolean throwNext;

    /** The answers as a fresh host gives them, and no calls recorded. */
    public static void reset() {
        fileDir = "/data/host/files";
        price = "0.99 EUR";
        videoAd = true;
        height = 1280;
        dbData = "{\"db\":1}";
        throwNext = false;
        takeCalls();
    }

    private static final List<String> calls = new ArrayList<>();
    private static final List<String[]> callArgs = new ArrayList<>();

    static { reset(); } // after the lists: reset() empties them

    private static void record(String name, Object... args) {
        StringBuilder line = new StringBuilder(name).append('(');
        String[] texts = new String[args.length];
        for (int i = 0; i < args.length; i++) {
            texts[i] = String.valueOf(args[i]);
            if (i > 0) line.append('|');
            line.append(texts[i]);
        }
        calls.add(line.append(')').toString());
        callArgs.add(texts);
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("host failure in " + name);
        }
    }

    /** Every call recorded since the last take, oldest first. */
    public static String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        callArgs.clear();
        return out;
    }

    /** Argument i of the latest call, as UTF-8 bytes encoded by the host itself. */
    public static byte[] lastArgUtf8(int i) {
        String[] args = callArgs.get(callArgs.size() - 1);
        return args[i].getBytes(StandardCharsets.UTF_8);
    }

    /** UTF-16 code units of argument i of the latest call. */
    public static char[] lastArgUnits(int i) {
        return callArgs.get(callArgs.size() - 1)[i].toCharArray();
    }

    // --- host methods the game calls ---
    public static void ExecuteRequest(String path, String body, String command) { record("ExecuteRequest", path, body, command); }
    public static void ExecuteRequest(String a, String b) { record("ExecuteRequest", a, b); }
    public static void SpeakOut(String text) { record("SpeakOut", text); }
    public static String getFileDir() { record("getFileDir"); return fileDir; }
    public static void showInAppPurchase(int market, int amount) { record("showInAppPurchase", market, amount); }
    public static void GetProductDetails() { record("GetProductDetails"); }
    public static String getPrice() { record("getPrice"); return price; }
    public static boolean isVideoAd() { record("isVideoAd"); return videoAd; }
    public static void showVideoAd(int n) { record("showVideoAd", n); }
    public static void showAds(int flag) { record("showAds", flag); }
    public static void showAds() { record("showAds"); }
    public static void showPauseAds() { record("showPauseAds"); }
    public static void showAppDownload(String pkg, int market) { record("showAppDownload", pkg, market); }
    public static void showAppSharing(String title, String text, int market) { record("showAppSharing", title, text, market); }
    public static void showAppRating(String title, String pkg, int market) { record("showAppRating", title, pkg, market); }
    public static void showFB() { record("showFB"); }
    public static void setBonusNotification(int flag) { record("setBonusNotification", flag); }
    public static void showCrossAd(int index, int market) { record("showCrossAd", index, market); }
    public static void startStopBannerAds(boolean start) { record("startStopBannerAds", start); }
    public static int getHeight() { record("getHeight"); return height; }
    public static void scheduledNotification(int seconds) { record("scheduledNotification", seconds); }
    public static void updateDownloadCount(String a, String b, int n) { record("updateDownloadCount", a, b, n); }
    public static void showBonusGames(String text, boolean flag) { record("showBonusGames", text, flag); }
    public static void addChallengeScore(int a, int b) { record("addChallengeScore", a, b); }
    public static void showGames(int n) { record("showGames", n); }
    public static void showLearboard(String text, int n) { record("showLearboard", text, n); }
    public static void setScreenOrientation(int orientation) { record("setScreenOrientation", orientation); }
    public static String getDBData() { record("getDBData"); return dbData; }
    public static void updateTopScore(String game, String device, String text, int n) { record("updateTopScore", game, device, text, n); }

    // --- drivers used by the tests: the host calling back ---

    /** Loads the game library the way a phone's host does. */
    public static void loadLibrary(String path) { System.load(path); }

    /** Calls the call-back `name` the way the host does. */
    public static void callBack(String name, String text, int number) {
        switch (name) {
            case "ApiHTTPResponse": ApiHTTPResponse("cmd", text); break;
            case "ApiInAppResponse": ApiInAppResponse(text); break;
            case "ApiInAppAdResponse": ApiInAppAdResponse(text); break;
            case "ApiProductInfo1": ApiProductInfo1(text); break;
            case "ApiRankUpdate": ApiRankUpdate(text); break;
            case "ApiResponse": ApiResponse(text); break;
            case "ApiStartChallenge": ApiStartChallenge(text); break;
            case "ApiScoreUpdate": ApiScoreUpdate(text); break;
            case "ApiCoinUpdate": ApiCoinUpdate(text, number); break;
            case "ApiScoreRestore": ApiScoreRestore(text); break;
            case "ApiMiniGameDisabled": ApiMiniGameDisabled(); break;
            default: throw new IllegalArgumentException(name);
        }
    }

    public static void reply(String command, String body) { ApiHTTPResponse(command, body); }

    /** A reply body as the host's transport makes it: the server's bytes read as UTF-8. */
    public static void replyBytes(String command, byte[] body) {
        ApiHTTPResponse(command, new String(body, StandardCharsets.UTF_8));
    }

    /** The UTF-8 form of what replyBytes hands to the game for these bytes. */
    public static byte[] hostTextOf(byte[] body) {
        return new String(body, StandardCharsets.UTF_8).getBytes(StandardCharsets.UTF_8);
    }

    /** What ApiOnBackup gives back, or "<null>" when it gives no string. */
    public static String backup() {
        String text = ApiOnBackup();
        return text == null ? "<null>" : "[" + text + "]";
    }
}
