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
  // The desktop program without its host sends requests that no one answers.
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
