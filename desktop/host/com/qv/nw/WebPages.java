package com.qv.nw;

import java.net.URI;
import java.net.URISyntaxException;
import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;

/**
 * Store pages, the social page, share links and cross-ads: each becomes a
 * web address that the desktop's opener (setting "opener", xdg-open where a
 * desktop session runs) shows, or that is printed for the player when there
 * is no opener. Only http and https addresses are ever opened; a package id
 * or tile number is encoded into its address template, so text from the
 * game or a server cannot turn into another kind of address.
 */
final class WebPages {
    private WebPages() {}

    /** The store page of `packageId`, or "" when no store page address is set. */
    static String storePage(String packageId) {
        return fill("page.store", "%s", URLEncoder.encode(packageId, StandardCharsets.UTF_8));
    }

    static void openStorePage(String what, String packageId) {
        String address = storePage(packageId);
        if (address.isEmpty())
            HostLog.print(what + ": " + packageId + " (no store page address is set: ORBLIX_STORE_PAGE)");
        else
            open(what, address);
    }

    static void openSetting(String what, String key, String variable) {
        String address = HostSettings.text(key);
        if (address.isEmpty())
            HostLog.print(what + ": no address is set (" + variable + ")");
        else
            open(what, address);
    }

    static void openCrossAd(int tile) {
        String address = fill("page.crossad", "%d", Integer.toString(tile));
        if (address.isEmpty())
            HostLog.print("cross-ad " + tile + ": no address is set (ORBLIX_CROSSAD_PAGE)");
        else
            open("cross-ad " + tile, address);
    }

    /** Shows `address` with the opener, or prints it; refuses anything but http(s). */
    static void open(String what, String address) {
        if (!isWebAddress(address)) {
            HostLog.info(what + ": not a web address, not opened");
            return;
        }
        String opener = HostSettings.text("opener");
        if (opener.isEmpty() || opener.equals("print") || Commands.onPath(opener) == null
                || !Commands.start(what, opener, address)) {
            HostLog.print(what + ": " + address);
            return;
        }
        HostLog.info(what + ": opened " + address);
    }

    static boolean isWebAddress(String address) {
        try {
            URI uri = new URI(address);
            String scheme = uri.getScheme();
            return scheme != null && (scheme.equalsIgnoreCase("http") || scheme.equalsIgnoreCase("https"))
                    && uri.getHost() != null;
        } catch (URISyntaxException e) {
            return false;
        }
    }

    private static String fill(String key, String placeholder, String value) {
        String template = HostSettings.text(key);
        if (template.isEmpty()) return "";
        return template.contains(placeholder) ? template.replace(placeholder, value) : template + value;
    }
}
