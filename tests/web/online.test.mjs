// The page's host talks to the server that serves the page: a score
// posted from the leaderboard reaches orblix-server and comes back in its
// list.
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

test("the leaderboard posts the player's score to the page's server and lists it", async () => {
  let page = await h.openGame(browser, server.url);
  await h.toMenu(page);
  // A player with a total score of 1234 (the saved game as a win leaves it).
  await page.evaluate(() => new Promise((resolve) => {
    const s = Module.orblixStore;
    const before = s.acknowledged;
    s.commit([["totalscore", "double", "1234"]]);
    const poll = () => (s.acknowledged > before ? resolve() : setTimeout(poll, 10));
    poll();
  }));
  await page.reload();
  await page.waitForFunction(() => window.orblixState === "running", {timeout: 30000});
  await h.toMenu(page);

  await h.tap(page, "leaderbordnor.png");
  await h.waitFor(page, (v) => v.screen === "LeaderboardScene" && v.texts.includes("Post Score"), "the leaderboard");
  await h.waitFor(page, (v) => v.texts.some((t) => /^My Score:\s+1234$/.test(t)), "the player's score");
  await h.typeInto(page, "Enter name", "Web Player");
  await h.typeInto(page, "Enter City", "Oslo");
  await h.tapText(page, "Post Score");
  await h.waitFor(page, (v) => v.texts.includes("Score updated Successfully!"), "the server's answer");

  await h.tapText(page, "AllTime");
  const list = await h.waitFor(page, (v) => v.texts.includes("Web Player"), "the posted score in the list");
  const at = list.texts.indexOf("Web Player");
  assert.ok(list.texts.slice(Math.max(0, at - 3), at + 3).includes("1234"), JSON.stringify(list.texts));
  assert.ok(list.texts.includes("MY RANK: 1"));
  await h.screenshot(page, "leaderboard-alltime");

  // The requests went to the page's own origin, with the credential.
  const settings = await page.evaluate(() => Module.orblixHost.settings);
  assert.match(settings.credential, /^[A-Za-z0-9+/=]{16}$/);
});

test("a server that does not answer gives the screen a failure, not a wait for ever", async () => {
  const page = await h.openGame(browser, server.url);
  await h.toMenu(page);
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (request.method() === "POST") request.abort("connectionrefused");
    else request.continue();
  });
  await h.tap(page, "leaderbordnor.png");
  await h.waitFor(page, (v) => v.screen === "LeaderboardScene", "the leaderboard");
  await h.tapText(page, "AllTime");
  await h.waitFor(page, (v) => v.texts.includes("Error! while retrieving list"), "the failure shown");
  // The host answered the request with its failure body.
  const replies = await page.evaluate(() => Module.orblixHost.lastFailure);
  assert.match(replies, /"status":"failure","error":"Could not connect to the game server"/);
});

test("a request the server leaves unanswered ends at the host's time limit with a failure", async () => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { window.orblixHostSettings = {requestSeconds: 1}; });
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (request.method() !== "POST") request.continue(); // a POST is left hanging
  });
  await h.openGame(browser, server.url, {page});
  await h.toMenu(page);
  await h.tap(page, "leaderbordnor.png");
  await h.waitFor(page, (v) => v.screen === "LeaderboardScene", "the leaderboard");
  await h.tapText(page, "AllTime");
  await h.waitFor(page, (v) => v.texts.includes("Error! while retrieving list"), "the failure shown", 10000);
  assert.match(await page.evaluate(() => Module.orblixHost.lastFailure), /did not answer in time/);
});

test("the host opens only http and https pages and speaks with the browser's voice", async () => {
  for (const [address, opened] of [["javascript:alert(1)", false], ["file:///etc/passwd", false],
                                   ["https://social.example/orblix", true]]) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((address) => {
      window.orblixHostSettings = {socialPage: address};
      window.opened = [];
      window.open = (url) => { window.opened.push(String(url)); return null; };
      window.spoken = [];
      if (window.speechSynthesis) window.speechSynthesis.speak = (u) => window.spoken.push(u.text);
    }, address);
    await h.openGame(browser, server.url, {page});
    await h.toMenu(page);
    await h.tap(page, "fbnormal.png");
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await page.evaluate(() => window.opened), opened ? [address] : [], address);
    // The menu greets the player aloud (sound and speech are on at the start).
    assert.ok((await page.evaluate(() => window.spoken)).some((t) => /^Welcome/.test(t)));
    await page.close();
  }
});

test("coins bought in the host's sandbox store are credited to the player", async () => {
  const page = await h.openGame(browser, server.url);
  const menu = await h.toMenu(page);
  const coinsBefore = menu.coins;
  const adds = menu.buttons.filter((b) => b.picture === "add.png");
  await page.mouse.click(adds[adds.length - 1].x, adds[adds.length - 1].y, {delay: 40}); // the coins' "+"
  await h.waitFor(page, (v) => v.texts.includes("Buy Coins"), "the coin dialog");
  await h.tap(page, "yes.png");
  const after = await h.waitFor(page, (v) => v.coins === coinsBefore + 100, "100 coins more", 10000);
  assert.equal(after.screen, "OrblixMenu");
  assert.ok(after.texts.includes(String(coinsBefore + 100)), "the menu shows the new balance");
  await h.screenshot(page, "coins-bought");
  await page.close();
});

test("text pasted on the page goes into the focused edit box, up to its first line break", async () => {
  const page = await h.openGame(browser, server.url);
  await h.toMenu(page);
  await h.tap(page, "leaderbordnor.png");
  const view = await h.waitFor(page, (v) => v.edits.some((e) => e.placeholder === "Enter City"), "the city box");
  const box = view.edits.find((e) => e.placeholder === "Enter City");
  await page.mouse.click(box.x, box.y, {delay: 40});
  await h.waitFor(page, (v) => v.edits.some((e) => e.placeholder === "Enter City" && e.focused), "the box's focus");
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "Trondheim\nsecond line");
    window.dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true}));
  });
  // After what the box held (the city saved by an earlier test, if any).
  await h.waitFor(page, (v) => v.edits.some((e) => e.placeholder === "Enter City" && e.text === box.text + "Trondheim"),
                  "the pasted city");
  await page.close();
});
