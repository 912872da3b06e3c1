// The saved game in the browser: a level won with real drags stays won
// across a reload and a browser restart; a second tab reads it and says
// that its progress is not being saved; a tab closed in the middle of its
// commits keeps every commit the browser had acknowledged, each whole.
import assert from "node:assert/strict";
import {after, before, test} from "node:test";
import * as h from "./harness.mjs";
import {playToResult, startLevel} from "./play.mjs";

let server;
before(async () => { server = await h.startServer(); });
after(async () => { await server?.stop(); });

async function progressOnMenu(page) {
  const menu = await h.toMenu(page);
  return {level: menu.level, totalScore: menu.totalScore, shown: menu.texts.find((t) => t.startsWith("Total Score"))};
}

test("level 1 won with real drags stays won across a reload and a browser restart", async () => {
  const profile = h.tempFolder("profile");
  let browser = await h.launchBrowser({userDataDir: profile});
  let won;
  try {
    const page = await h.openGame(browser, server.url);
    await h.toMenu(page);
    const puzzle = await startLevel(page, 0);
    await h.screenshot(page, "puzzle-level1");
    assert.ok(puzzle.texts.includes("Target"));
    await playToResult(page);
    const result = await h.inspect(page);
    assert.ok(result.texts.includes("Level completed"), JSON.stringify(result.texts));
    await h.screenshot(page, "level1-completed");
    await h.tap(page, "ok.png");
    const levels = await h.waitFor(page, h.onScreen("Orblixlevel"), "level select after the win");
    assert.equal(levels.level, 1, "level 2 unlocked");
    assert.ok(levels.totalScore > 0);
    won = {level: levels.level, totalScore: levels.totalScore};

    await page.reload();
    await page.waitForFunction(() => window.orblixState === "running", {timeout: 30000});
    const reloaded = await progressOnMenu(page);
    assert.equal(reloaded.level, won.level);
    assert.equal(reloaded.totalScore, won.totalScore);
    assert.equal(reloaded.shown, "Total Score: " + won.totalScore);
  } finally {
    await browser.close();
  }
  browser = await h.launchBrowser({userDataDir: profile});
  try {
    const page = await h.openGame(browser, server.url);
    const restarted = await progressOnMenu(page);
    assert.deepEqual({level: restarted.level, totalScore: restarted.totalScore}, won);
    await page.keyboard.press("Escape"); // nothing of the menu's back key changes progress
  } finally {
    await browser.close();
  }
});

test("a second tab reads the saved game, writes nothing and says progress is not being saved", async () => {
  const browser = await h.launchBrowser();
  try {
    const first = await h.openGame(browser, server.url);
    await h.toMenu(first);
    assert.equal(await first.evaluate(() => Module.orblixStore.owner), true);
    const second = await h.openGame(browser, server.url);
    const view = await h.waitFor(second, (v) => v.texts.some((t) => t.startsWith("Progress is not being saved")),
                                 "the notice in the second tab");
    assert.match(view.texts.find((t) => t.startsWith("Progress is not being saved")), /another tab/);
    await h.screenshot(second, "second-tab-notice");
    await h.toMenu(second);
    await h.tap(second, "play.png");
    await h.waitFor(second, h.onScreen("Orblixlevel"), "level select in the second tab");
    assert.deepEqual(await second.evaluate(() => [Module.orblixStore.owner, Module.orblixStore.submitted]), [false, 0]);
    // The first tab goes on saving.
    const firstView = await h.inspect(first);
    assert.ok(!firstView.texts.some((t) => t.startsWith("Progress is not being saved")));
  } finally {
    await browser.close();
  }
});

test("a tab closed in the middle of its commits keeps every acknowledged commit, each whole", async () => {
  const browser = await h.launchBrowser();
  try {
    const page = await h.openGame(browser, server.url);
    // Commits of two keys each, as fast as the page takes them; the tab is
    // closed while they are under way.
    const acknowledged = await page.evaluate(() => new Promise((resolve) => {
      const s = Module.orblixStore;
      const start = s.acknowledged;
      let last = -1;
      for (let i = 0; i < 400; ++i) {
        s.commit([["probe.a", "int", String(i)], ["probe.b", "int", String(i)]]);
      }
      const poll = () => {
        if (s.acknowledged - start >= 50) { last = s.acknowledged - start; resolve(last); } else setTimeout(poll, 0);
      };
      poll();
    }));
    await page.close({runBeforeUnload: false});
    const again = await h.openGame(browser, server.url);
    const values = await again.evaluate(() => Object.fromEntries(Module.orblixStore.records.map((r) => [r[0], r[2]])));
    const a = Number(values["probe.a"]), b = Number(values["probe.b"]);
    assert.equal(a, b, "both keys of one commit");
    assert.ok(a >= acknowledged - 1, `commit ${acknowledged - 1} was acknowledged, ${a} was kept`);
    assert.equal(await again.evaluate(() => Module.orblixStore.owner), true, "the closed tab let go of the saved game");
  } finally {
    await browser.close();
  }
});

test("a save the browser's storage refuses is told on screen, and saving goes on once it is back", async () => {
  const browser = await h.launchBrowser();
  try {
    const page = await h.openGame(browser, server.url);
    const menu = await h.toMenu(page);
    const buyCoins = async () => {
      const view = await h.inspect(page);
      const adds = view.buttons.filter((b) => b.picture === "add.png");
      await page.mouse.click(adds[adds.length - 1].x, adds[adds.length - 1].y, {delay: 40});
      await h.waitFor(page, (v) => v.texts.includes("Buy Coins"), "the coin dialog");
      await h.tap(page, "yes.png");
    };
    // The storage goes away under the game (as when the browser clears it).
    await page.evaluate(() => { Module.orblixStore.db.close(); });
    await buyCoins();
    const refused = await h.waitFor(page, (v) => v.coins === menu.coins + 100 &&
                                      v.texts.some((t) => t.startsWith("Progress is not being saved")),
                                    "the notice after a refused save");
    assert.match(refused.texts.find((t) => t.startsWith("Progress is not being saved")), /saving failed/);
    // It comes back; the next save reaches it.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open("orblix", 1);
      request.onsuccess = () => { Module.orblixStore.db = request.result; resolve(); };
      request.onerror = () => reject(request.error);
    }));
    const acknowledged = await page.evaluate(() => Module.orblixStore.acknowledged);
    await buyCoins();
    await h.waitFor(page, (v) => v.coins === menu.coins + 200, "the second purchase");
    await page.waitForFunction((n) => Module.orblixStore.acknowledged > n && Module.orblixStore.failure === "",
                               {timeout: 10000}, acknowledged);
    await page.reload();
    await page.waitForFunction(() => window.orblixState === "running", {timeout: 30000});
    assert.equal((await h.toMenu(page)).coins, menu.coins + 200, "both purchases were kept");
  } finally {
    await browser.close();
  }
});
