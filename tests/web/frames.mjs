// Frames of the same screen from the desktop program and from the page,
// and how far apart they are.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import * as h from "./harness.mjs";

// The desktop program's frame of `args` after `seconds` of game time (800 x 1280).
export function desktopFrame(name, args, seconds) {
  const program = process.env.ORBLIX_DESKTOP;
  if (!program) throw new Error("ORBLIX_DESKTOP is not set");
  const folder = h.tempFolder("desktop");
  fs.mkdirSync(h.artefacts, {recursive: true});
  const file = path.join(h.artefacts, name + "-desktop.png");
  const run = spawnSync(program, [...args, "--no-host", "--data-dir", path.join(folder, "data"),
                                  "--screenshot", file, "--after", String(seconds)], {
    env: {...process.env, SDL_VIDEODRIVER: "dummy", SDL_RENDER_DRIVER: "software", SDL_AUDIODRIVER: "dummy"},
    encoding: "utf8", timeout: 120000,
  });
  if (run.status !== 0) throw new Error("the desktop program failed: " + run.stdout + run.stderr);
  return file;
}

// The page's frame of `query` at 800 x 1280 once `seconds` of game time have passed.
export async function webFrame(browser, url, name, query, seconds, {withoutServer = false} = {}) {
  const page = await browser.newPage();
  if (withoutServer) {
    // As the desktop program without its host: every request is answered
    // as a refused connection.
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (request.method() === "POST") request.abort("connectionrefused");
      else request.continue();
    });
  }
  await h.openGame(browser, url + "index.html" + query, {width: 800, height: 1280, page});
  await h.waitFor(page, (v) => v.time >= seconds, `${seconds} s of game time`, 60000);
  const file = await h.screenshot(page, name + "-web");
  await page.close();
  return file;
}

// How two pictures of one size differ: the mean difference of a channel
// (0 to 255) and the share of pixels where some channel differs by more
// than `threshold`.
export async function difference(browser, fileA, fileB, threshold = 48) {
  const page = await browser.newPage();
  const load = (f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64");
  const result = await page.evaluate(async (a, b, threshold) => {
    const pixels = async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const ctx = canvas.getContext("2d");
      ctx.drawImage(image, 0, 0);
      return ctx.getImageData(0, 0, image.width, image.height);
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height)
      return {sizes: [x.width, x.height, y.width, y.height]};
    let sum = 0, off = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let most = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(x.data[i + c] - y.data[i + c]);
        sum += d;
        most = Math.max(most, d);
      }
      if (most > threshold) ++off;
    }
    const count = x.data.length / 4;
    return {mean: sum / (count * 3), share: off / count};
  }, load(fileA), load(fileB), threshold);
  await page.close();
  return result;
}
