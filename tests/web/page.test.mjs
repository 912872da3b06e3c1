// The page itself: it starts, reaches the menu, takes touches on a
// phone-sized screen, knows Escape as the back key, and says plainly when
// the browser cannot draw.
import assert from "node:assert/strict";
import {after, before, test} from "node:test";
import * as h from "./harness.mjs";

let server, browser;
before(async () => {
  server = await h.startServer();
  browser = await h.launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test("the page loads, shows the start screens and reaches the menu", async () => {
  const page = await h.openGame(browser, server.url);
  const menu = await h.toMenu(page);
  assert.ok(menu.texts.includes("Total Score: 0"), JSON.stringify(menu.texts));
  assert.ok(h.button(menu, "play.png"));
  await h.screenshot(page, "menu-400x640");
  assert.deepEqual(page.orblixLog.filter((l) => l.startsWith("page error")), []);
  await page.close();
});

test("on a phone-sized screen with touch, a tap opens level select and Escape goes back", async () => {
  const page = await h.openGame(browser, server.url, {width: 360, height: 740, touch: true});
  await h.toMenu(page);
  await h.tap(page, "play.png", {touch: true});
  await h.waitFor(page, h.onScreen("Orblixlevel"), "level select after a tap");
  await h.screenshot(page, "levels-phone-360x740");
  await page.keyboard.press("Escape");
  await h.waitFor(page, h.onScreen("OrblixMenu"), "the menu after the back key");
  await page.close();
});

test("without WebGL the page says so instead of starting", async () => {
  const plain = await h.launchBrowser({extraArgs: ["--disable-webgl", "--disable-3d-apis"]});
  try {
    const page = await plain.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.orblixState === "failed", {timeout: 20000});
    assert.match(await h.message(page), /WebGL is missing or turned off/);
    assert.equal(await page.evaluate(() => typeof window.Module?.asm), "undefined"); // nothing loaded
  } finally {
    await plain.close();
  }
});

test("a hidden tab stops the game's clock and a shown one goes on where it was", async () => {
  const page = await h.openGame(browser, server.url);
  await h.toMenu(page);
  const setHidden = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, "hidden", {configurable: true, get: () => hidden});
    Object.defineProperty(document, "visibilityState", {configurable: true, get: () => (hidden ? "hidden" : "visible")});
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  const stopped = (await h.inspect(page)).time;
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal((await h.inspect(page)).time, stopped, "no game time passes while hidden");
  await setHidden(false);
  const resumed = await h.waitFor(page, (v) => v.time > stopped, "the clock going again");
  assert.ok(resumed.time - stopped < 1, `the time away is no game time (${resumed.time - stopped} s)`);
  await page.close();
});

test("music and effects play through Web Audio once the player has touched the page", async () => {
  const page = await h.openGame(browser, server.url);
  await h.toMenu(page); // the menu's way in is a key press: a gesture
  await h.tap(page, "play.png"); // a button plays its effect
  const sound = await page.waitForFunction(() => {
    const a = Module.orblixAudio;
    return a && a.ctx.state === "running" && a.music && a.music.source &&
      {music: a.music.path, decoded: Object.keys(a.buffers)};
  }, {timeout: 20000}).then((handle) => handle.jsonValue());
  assert.match(sound.music, /bggame\.mp3$/);
  assert.ok(sound.decoded.some((p) => /clickpositive\.mp3$/.test(p)), JSON.stringify(sound.decoded));
  const decodedAll = await page.evaluate(async () =>
    (await Promise.all(Object.values(Module.orblixAudio.buffers))).every((b) => b && b.duration > 0));
  assert.ok(decodedAll, "every sound asked for was decoded");
  await page.close();
});

test("a loading bar fills while the game and its assets arrive, and goes once the game runs", async () => {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.emulateNetworkConditions({offline: false, download: 2 * 1024 * 1024, upload: 1024 * 1024, latency: 20});
  await page.goto(server.url);
  const seen = new Set();
  const end = Date.now() + 30000;
  while (Date.now() < end) {
    const state = await page.evaluate(() => ({
      state: window.orblixState,
      value: Number(document.getElementById("loading").getAttribute("aria-valuenow")),
      shown: getComputedStyle(document.getElementById("loading")).display !== "none",
    }));
    if (state.shown) seen.add(state.value);
    if (state.state === "running") {
      assert.equal(state.shown, false, "the bar is gone once the game runs");
      break;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  const between = [...seen].filter((v) => v > 0 && v < 100);
  assert.ok(between.length >= 2, `the bar moved through ${JSON.stringify([...seen])}`);
  await page.close();
});

test("Tab moves the key focus over the menu's buttons and Enter presses the focused one", async () => {
  const page = await h.openGame(browser, server.url);
  await h.toMenu(page);
  let focused;
  for (let i = 0; i < 20 && focused !== "play.png"; ++i) {
    await page.keyboard.press("Tab");
    const view = await h.inspect(page);
    focused = view.buttons.find((b) => b.keyFocused)?.picture;
  }
  assert.equal(focused, "play.png", "Tab reaches the play button");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.notEqual((await h.inspect(page)).buttons.find((b) => b.keyFocused)?.picture, "play.png", "Shift+Tab goes back");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  await h.waitFor(page, h.onScreen("Orblixlevel"), "level select after Enter");
  await page.close();
});
