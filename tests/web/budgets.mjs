// Measures the web build's budgets in headless Chromium (software WebGL):
// the first frame after navigation, the bytes transferred (compressed, as
// the server sends them), and the frame times on the puzzle screen while
// a player plays. A measurement, not a test: it prints its figures
// (docs/web.md records them).
//
//   ORBLIX_SERVER=build/bin/orblix-server ORBLIX_WEB_PAGE=build-web node tests/web/budgets.mjs [WxH ...]
import * as h from "./harness.mjs";
import {goodSwaps, startLevel} from "./play.mjs";

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const rank = (p) => v[Math.min(v.length - 1, Math.max(0, Math.ceil(p * v.length) - 1))];
  return {frames: v.length, median: rank(0.5), p99: rank(0.99), max: v[v.length - 1]};
}

async function measure(server, width, height) {
  const browser = await h.launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await h.openGame(browser, server.url, {width, height, page});
    const load = await page.evaluate(() => {
      const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
      return {
        firstFrameMs: Module.orblixFirstFrameAt,
        transferBytes: entries.reduce((sum, e) => sum + (e.transferSize || 0), 0),
        decodedBytes: entries.reduce((sum, e) => sum + (e.decodedBodySize || 0), 0),
      };
    });
    await h.toMenu(page);
    await startLevel(page, 0);
    // The page's own animation frames, beside the game's work per frame.
    await page.evaluate(() => {
      window.budgetStart = Module.orblixFrameTimes.length;
      window.budgetStamps = [];
      const tick = (t) => { window.budgetStamps.push(t); requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    const end = Date.now() + 12000;
    while (Date.now() < end) {
      const view = await h.inspect(page);
      if (!view.puzzle || view.puzzle.resultOpen) break;
      const swap = !view.puzzle.busy && goodSwaps(view.puzzle.cells)[0];
      if (swap) await h.drag(page, view.puzzle.cells[swap.a.r][swap.a.c], view.puzzle.cells[swap.b.r][swap.b.c]);
      await new Promise((r) => setTimeout(r, 1200));
    }
    const frames = await page.evaluate(() => {
      const work = Module.orblixFrameTimes.slice(window.budgetStart);
      const stamps = window.budgetStamps;
      const gaps = stamps.slice(1).map((t, i) => t - stamps[i]);
      // After the first second on the screen.
      const skip = gaps.findIndex((_, i) => stamps[i + 1] - stamps[0] >= 1000);
      return {work: work.slice(60), gaps: gaps.slice(Math.max(0, skip))};
    });
    return {load, work: stats(frames.work), gaps: stats(frames.gaps)};
  } finally {
    await browser.close();
  }
}

const sizes = process.argv.slice(2).length ? process.argv.slice(2) : ["400x640", "800x1280"];
const server = await h.startServer();
try {
  for (const size of sizes) {
    const [w, hgt] = size.split("x").map(Number);
    const r = await measure(server, w, hgt);
    const f = (x) => x.toFixed(2);
    console.log(`${size}: first frame ${r.load.firstFrameMs.toFixed(0)} ms after navigation; ` +
                `transfer ${(r.load.transferBytes / 1048576).toFixed(2)} MB (${(r.load.decodedBytes / 1048576).toFixed(2)} MB unpacked); ` +
                `puzzle frame work over ${r.work.frames} frames: median ${f(r.work.median)} ms, 99th ${f(r.work.p99)} ms, max ${f(r.work.max)} ms; ` +
                `frame intervals after the first second: median ${f(r.gaps.median)} ms, 99th ${f(r.gaps.p99)} ms, max ${f(r.gaps.max)} ms`);
  }
} finally {
  await server.stop();
}
