// The page draws what the desktop program draws: the menu, the puzzle of
// level 1 and the leaderboard of the same seed, after the same game time,
// compared pixel by pixel at the design size (800 x 1280, no bars).
//
// Tolerance, per screen: the share of pixels where some channel differs by
// more than 48 of 255 stays under the figure below, and the mean
// difference of a channel under 3. What differs at all is the phase of the
// running animations (the page runs in real time, the desktop in fixed
// frames: the floating bubbles of the menu, the hint's pulse on the board)
// and the smoothing of scaled pictures and text; a missing or misplaced
// picture or label costs more than that.
import assert from "node:assert/strict";
import fs from "node:fs";
import {after, before, test} from "node:test";
import * as h from "./harness.mjs";
import {desktopFrame, difference, webFrame} from "./frames.mjs";

let server, browser;
before(async () => {
  server = await h.startServer();
  browser = await h.launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const screens = [
  // name, desktop arguments, page query, seconds, most pixels apart, without a server
  ["menu", ["--seed", "7", "--screen", "menu"], "?seed=7&screen=menu", 3, 0.025, false],
  ["puzzle", ["--seed", "7", "--level", "0"], "?seed=7&level=0", 4, 0.01, false],
  // The level list is a table view: its rows are clipped at its edges.
  ["levels", ["--seed", "7", "--screen", "levels"], "?seed=7&screen=levels", 3, 0.025, false],
  // The desktop program without its host answers its requests as refused.
  ["leaderboard", ["--seed", "7", "--screen", "leaderboard"], "?seed=7&screen=leaderboard", 3, 0.005, true],
];

for (const [name, args, query, seconds, share, withoutServer] of screens) {
  const skip = !process.env.ORBLIX_DESKTOP && "this build has no desktop program to compare with";
  test(`the ${name} looks as the desktop program draws it`, {skip}, async () => {
    const desktop = desktopFrame(name, args, seconds);
    const web = await webFrame(browser, server.url, name, query, seconds, {withoutServer});
    const d = await difference(browser, desktop, web);
    assert.equal(d.sizes, undefined, "both frames are 800 x 1280");
    assert.ok(d.share <= share, `${(d.share * 100).toFixed(2)} % of the pixels differ (at most ${share * 100} %)`);
    assert.ok(d.mean <= 3, `mean difference ${d.mean.toFixed(2)} (at most 3)`);
  });
}

test("on a screen of another shape the game keeps its own, with black bars", async () => {
  const page = await browser.newPage();
  await h.openGame(browser, server.url + "index.html?seed=7&screen=menu", {width: 400, height: 800, page});
  await h.waitFor(page, (v) => v.time >= 2, "2 s of game time");
  const file = await h.screenshot(page, "menu-400x800-bars");
  await page.close();
  // 800 x 1280 fitted into 400 x 800: 400 x 640, with 80 rows of bar above and below.
  const reader = await browser.newPage();
  const rows = await reader.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const ctx = canvas.getContext("2d");
    ctx.drawImage(image, 0, 0);
    const dark = (y) => {
      const row = ctx.getImageData(0, y, image.width, 1).data;
      for (let i = 0; i < row.length; i += 4) if (row[i] + row[i + 1] + row[i + 2] > 0) return false;
      return true;
    };
    return {size: [image.width, image.height], bars: [0, 40, 79, 720, 760, 799].map(dark), area: [80, 400, 719].map(dark)};
  }, "data:image/png;base64," + fs.readFileSync(file).toString("base64"));
  await reader.close();
  assert.deepEqual(rows.size, [400, 800]);
  assert.deepEqual(rows.bars, [true, true, true, true, true, true], "black bars above and below");
  assert.deepEqual(rows.area, [false, false, false], "the game fills the rows between them");
});
