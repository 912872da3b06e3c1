// Starts the game on the page: says plainly when WebGL is missing, shows a
// loading bar while the program and its packed assets arrive, opens the
// saved game before the game starts, and hands the canvas to the game.
"use strict";
(function () {
  const loading = document.getElementById("loading");
  const fill = loading.querySelector(".fill");
  const message = document.getElementById("message");

  function fail(text) {
    loading.style.display = "none";
    message.textContent = text;
    message.style.display = "block";
    window.orblixState = "failed";
  }

  function progress(fraction) {
    const percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + "%";
    loading.setAttribute("aria-valuenow", String(percent));
  }

  function hasWebGL() {
    try {
      const probe = document.createElement("canvas");
      return !!(window.WebGLRenderingContext && probe.getContext("webgl"));
    } catch (e) {
      return false;
    }
  }

  if (!hasWebGL()) {
    fail("This browser cannot draw the game: WebGL is missing or turned off. " +
         "Turn on hardware acceleration, or try another browser.");
    return;
  }

  window.orblixState = "loading";
  const canvas = document.getElementById("canvas");
  // The context menu would cover the board on a long press.
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("webglcontextlost", (e) => {
    e.preventDefault();
    fail("The browser took the game's drawing away (WebGL context lost). Reload the page to go on.");
  });

  window.Module = {
    canvas: canvas,
    preRun: [function () {
      // The saved game is read before the game starts.
      addRunDependency("saved-game");
      window.orblixOpenStore().then((store) => {
        Module.orblixStore = store;
        removeRunDependency("saved-game");
      });
    }],
    // The packer reports "Downloading data... (loaded/total)".
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m && Number(m[2]) > 0) progress(Number(m[1]) / Number(m[2]));
    },
    orblixStarted: function () {
      // What the page shows, for tests and tools (web/PageInspector.cpp).
      window.orblixInspect = function () {
        const text = Module.ccall("orblix_inspect", "number", [], []);
        const view = JSON.parse(UTF8ToString(text));
        Module._free(text);
        return view;
      };
      progress(1);
      loading.style.display = "none";
      canvas.focus();
      window.orblixState = "running";
    },
    orblixFailed: fail,
    onAbort: function (what) {
      fail("The game stopped with an error" + (what ? ": " + what : "") + ". Reload the page to start again.");
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  window.orblixHostInstall(window.Module);

  const script = document.createElement("script");
  script.src = "orblix.js";
  script.onerror = () => fail("The game could not be loaded. Check the connection and reload the page.");
  document.body.appendChild(script);
})();
