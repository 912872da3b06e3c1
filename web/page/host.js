// The page's platform host: what the game asks of its host through the
// bridge (javaInvoke), done the browser's way, and the call-backs into the
// game through orblix_host_callback (web/WebHost.cpp).
//
//  - Server requests: a POST of the JSON body to the path on the page's
//    own origin (the server that serves the page also answers the game's
//    requests), with the credential header when the page was given one,
//    under a time limit. The reply always comes back: the server's body, or
//    a failure body {"status":"failure","error":...} when no usable reply
//    came, so that no screen waits for ever.
//  - Speech with speechSynthesis; web pages with window.open, http and
//    https addresses only; notifications through the Notification API
//    when the player allows them.
//  - A store and rewarded videos that charge and show nothing, as the
//    desktop's sandbox: a purchase is approved after a second, a video
//    after three.
//
// Settings (window.orblixHostSettings, before the page starts, or
// host-settings.json beside the page): credential, requestSeconds,
// storePrice, storePage (%s: the package id), socialPage, gamesPage,
// crossAdPage (%d: the tile).
"use strict";
(function () {
  const AUTH_HEADER = "VeldoAuth";
  const settings = Object.assign({requestSeconds: 15, storePrice: "", storePage: "", socialPage: "", gamesPage: "", crossAdPage: ""},
                                 window.orblixHostSettings || {});
  let Module = null;
  let remindersOn = true;
  let videoPlaying = false;

  function callback(name, text, second, number) {
    if (!Module || !Module.ccall) return;
    Module.ccall("orblix_host_callback", "number", ["string", "string", "string", "number"],
                 [name, text === undefined ? "" : String(text), second === undefined ? "" : String(second), number | 0]);
  }

  function failureBody(error) {
    return JSON.stringify({status: "failure", error: error});
  }

  async function sendRequest(path, body, command) {
    const limitMs = Math.max(1, Math.round(Number(settings.requestSeconds) * 1000));
    const headers = {"Content-Type": "application/json"};
    if (settings.credential) headers[AUTH_HEADER] = "Basic " + settings.credential;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), limitMs);
    let reply;
    try {
      // A path only: the request stays on the page's own origin.
      const address = new URL((path.startsWith("/") ? "" : "/") + path, window.location.origin);
      if (address.origin !== window.location.origin) throw new Error("not the page's own server");
      const response = await fetch(address, {method: "POST", headers: headers, body: body,
                                             signal: controller.signal, redirect: "error",
                                             credentials: "same-origin", cache: "no-store"});
      const text = await response.text();
      if (response.ok && text !== "") reply = text;
      else if (!response.ok && text.trim().startsWith("{")) reply = text; // the server's own refusal
      else if (response.ok) reply = failureBody("The game server sent an empty reply");
      else reply = failureBody("The game server answered with HTTP status " + response.status);
    } catch (e) {
      reply = failureBody(controller.signal.aborted ? "The game server did not answer in time"
                                                    : "Could not connect to the game server");
    } finally {
      clearTimeout(timer);
    }
    // The latest failure body, for the page's tests.
    if (reply.startsWith('{"status":"failure"') && Module.orblixHost) Module.orblixHost.lastFailure = reply;
    callback("ApiHTTPResponse", command, reply, 0);
  }

  function isWebAddress(text) {
    try {
      const url = new URL(text);
      return url.protocol === "http:" || url.protocol === "https:";
    } catch (e) {
      return false;
    }
  }

  function openPage(what, address) {
    if (!isWebAddress(address)) {
      console.info(what + ": no web address to open" + (address ? " (" + address + " is not http or https)" : ""));
      return;
    }
    window.open(address, "_blank", "noopener,noreferrer");
  }

  function storePage(packageId) {
    if (!settings.storePage) return "";
    return settings.storePage.replace("%s", encodeURIComponent(packageId));
  }

  function speak(text) {
    if (!window.speechSynthesis || !window.SpeechSynthesisUtterance) return;
    window.speechSynthesis.cancel(); // the latest message, not a queue of old ones
    window.speechSynthesis.speak(new SpeechSynthesisUtterance(text));
  }

  function notify(text) {
    if (!window.Notification) return;
    const show = () => { try { new Notification("Orblix", {body: text}); } catch (e) {} };
    if (Notification.permission === "granted") show();
    else if (Notification.permission === "default") Notification.requestPermission().then((p) => { if (p === "granted") show(); });
  }

  const methods = {
    ExecuteRequest: (a) => { sendRequest(a[0], a[1], a.length > 2 ? a[2] : ""); return ""; },
    SpeakOut: (a) => { speak(a[0]); return ""; },
    getFileDir: () => "/data",
    showInAppPurchase: (a) => {
      const coins = a[1];
      setTimeout(() => callback("ApiInAppResponse", coins), 1000);
      return "";
    },
    GetProductDetails: () => {
      const details = JSON.stringify({product: "coins100", coins: 100, price: settings.storePrice});
      setTimeout(() => callback("ApiProductInfo1", details), 0);
      return "";
    },
    getPrice: () => settings.storePrice,
    isVideoAd: () => (videoPlaying ? "0" : "1"),
    showVideoAd: (a) => {
      if (videoPlaying) return "";
      videoPlaying = true;
      setTimeout(() => { videoPlaying = false; callback("ApiInAppAdResponse", a[0]); }, 3000);
      return "";
    },
    showAds: () => "",
    showPauseAds: () => "",
    startStopBannerAds: () => "",
    getHeight: () => "0",
    showAppDownload: (a) => { openPage("store page", storePage(a[0])); return ""; },
    showAppSharing: (a) => {
      const address = isWebAddress(a[1]) ? a[1] : storePage(a[1]);
      if (navigator.share && address) navigator.share({title: a[0], url: address}).catch(() => {});
      else openPage("share " + a[0], address);
      return "";
    },
    showAppRating: (a) => { openPage("rate " + a[0], storePage(a[1])); return ""; },
    showFB: () => { openPage("social page", settings.socialPage); return ""; },
    showCrossAd: (a) => { openPage("cross-ad", settings.crossAdPage.replace("%d", String(Number(a[0]) | 0))); return ""; },
    setBonusNotification: (a) => {
      remindersOn = a[0] !== "0";
      notify(remindersOn ? "Bonus reminders are on" : "Bonus reminders are off");
      return "";
    },
    scheduledNotification: (a) => {
      const seconds = Math.max(0, Number(a[0]) || 0);
      if (remindersOn) setTimeout(() => { if (remindersOn) notify("A life bonus is waiting"); }, seconds * 1000);
      return "";
    },
    showGames: () => { openPage("more games", settings.gamesPage); return ""; },
    showBonusGames: () => { openPage("bonus games", settings.gamesPage); return ""; },
    setScreenOrientation: () => "",
    updateDownloadCount: () => "",
    addChallengeScore: () => "",
    showLearboard: () => "",
    updateTopScore: () => "",
    getDBData: () => "",
  };

  // Installs the host on the game's module (before the game starts).
  window.orblixHostInstall = function (module) {
    Module = module;
    module.orblixHost = {
      call: (request) => {
        const method = methods[request.method];
        return method ? method(request.args || []) : null;
      },
      settings: settings,
    };
    // The server that serves the page may give it settings of its own.
    module.preRun = module.preRun || [];
    module.preRun.push(function () {
      addRunDependency("host-settings");
      fetch("host-settings.json", {cache: "no-store"})
        .then((r) => (r.ok ? r.json() : {}))
        .catch(() => ({}))
        .then((given) => {
          for (const key of Object.keys(settings))
            if (given && given[key] !== undefined && (window.orblixHostSettings || {})[key] === undefined)
              settings[key] = given[key];
          if (given && typeof given.credential === "string") settings.credential = given.credential;
          removeRunDependency("host-settings");
        });
    });
  };
})();
