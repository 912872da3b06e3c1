package com.qv.nw;

/**
 * A store that charges nothing: a coin purchase is approved, declined or
 * cancelled as the "store" setting says, after "store.seconds". An approved
 * purchase calls back ApiInAppResponse with the number of coins, exactly as
 * a real store's would; a declined or cancelled one calls nothing back.
 */
final class SandboxStore {
    private SandboxStore() {}

    static void purchase(int market, int coins) {
        String outcome = HostSettings.text("store");
        double delay = HostSettings.seconds("store.seconds", 1);
        HostLog.info("sandbox store: " + coins + " coins for " + HostSettings.text("store.price") + " (store " + market + ")");
        Commands.later(delay, () -> {
            switch (outcome) {
                case "decline":
                    HostLog.info("sandbox store: the payment for " + coins + " coins was declined");
                    break;
                case "cancel":
                    HostLog.info("sandbox store: the purchase of " + coins + " coins was cancelled");
                    break;
                default:
                    HostLog.info("sandbox store: bought " + coins + " coins");
                    MainThread.post("ApiInAppResponse", () -> ScoreWrapper.ApiInAppResponse(Integer.toString(coins)));
            }
        });
    }

    /** Answers with the coin pack's details through ApiProductInfo1. */
    static void productDetails() {
        String details = "{\"product\":\"coins100\",\"coins\":100,\"price\":" + Json.quote(price()) + "}";
        MainThread.post("ApiProductInfo1", () -> ScoreWrapper.ApiProductInfo1(details));
    }

    static String price() {
        return HostSettings.text("store.price");
    }
}
