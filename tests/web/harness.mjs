// What the browser tests share: a game server serving the web page on the
// loopback (orblix-server --web, on a free port, in a folder of its own),
// the installed Chromium driven by puppeteer-core (headless, software
// WebGL, no network of its own), and a player's hands: taps and drags
// with the real mouse or touch screen, read back through what the page
// shows (window.orblixInspect).
//
// Paths come from the environment CTest sets: ORBLIX_SERVER (the server
// program), ORBLIX_WEB_PAGE (the built page), ORBLIX_WEB_ARTEFACTS (where
// screenshots go), CHROMIUM (the browser; else chromium on PATH).
import {spawn} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import puppeteer from "puppeteer-core";

export const artefacts = process.env.ORBLIX_WEB_ARTEFACTS || path.join(os.tmpdir(), "orblix-web-artefacts");

export function tempFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), "orblix-web-" + name + "-"));
}

// Starts a game server for the page; resolves to {url, port, stop(), folder}.
export async function startServer(folder = tempFolder("server")) {
  const program = process.env.ORBLIX_SERVER;
  const page = process.env.ORBLIX_WEB_PAGE;
  if (!program || !page) throw new Error("ORBLIX_SERVER and ORBLIX_WEB_PAGE must be set");
  const child = spawn(program, ["--listen", "127.0.0.1:0", "--web", page, "--outbox", path.join(folder, "outbox")], {
    env: {...process.env, ORBLIX_DATA_DIR: folder},
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (d) => { stderr += d; });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the server did not start: " + stderr)), 20000);
    readline.createInterface({input: child.stdout}).on("line", (line) => {
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(line);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    child.on("exit", (code) => { clearTimeout(timer); reject(new Error("the server ended (" + code + "): " + stderr)); });
  });
  return {
    port, folder, url: `http://127.0.0.1:${port}/`,
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null) { resolve(); return; }
      child.once("exit", resolve);
      child.kill("SIGTERM");
    }),
  };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

// The installed Chromium, headless, with software WebGL and none of its own network.
export async function launchBrowser({userDataDir = tempFolder("profile"), extraArgs = []} = {}) {
  const args = [
    "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--no-first-run", "--no-default-browser-check",
    "--disable-quic", "--metrics-recording-only", "--mute-audio",
    ...extraArgs,
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({executablePath: chromiumPath(), headless: true, userDataDir, args});
}

// A tab showing the game; resolves once the game runs (or fails, with the page's words).
export async function openGame(browser, url, {width = 400, height = 640, touch = false, page} = {}) {
  page = page || await browser.newPage();
  page.orblixLog = [];
  page.on("console", (m) => page.orblixLog.push(m.text()));
  page.on("pageerror", (e) => page.orblixLog.push("page error: " + e.message));
  await page.setViewport({width, height, hasTouch: touch, isMobile: touch});
  await page.goto(url);
  await page.waitForFunction(() => window.orblixState === "running" || window.orblixState === "failed",
                             {timeout: 30000});
  const state = await page.evaluate(() => window.orblixState);
  if (state !== "running") throw new Error("the game did not start: " + await message(page));
  return page;
}

export async function message(page) {
  return page.evaluate(() => document.getElementById("message").textContent);
}

export async function inspect(page) {
  return page.evaluate(() => window.orblixInspect());
}

// Waits until `test(view)` holds; fails with the last view when it does not within `ms`.
export async function waitFor(page, test, what, ms = 20000) {
  const end = Date.now() + ms;
  let view;
  while (Date.now() < end) {
    view = await inspect(page);
    if (test(view)) return view;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no ${what} within ${ms} ms; the page shows ${JSON.stringify({screen: view.screen, dialog: view.dialog, buttons: view.buttons.map((b) => b.picture)})}`);
}

export function onScreen(name) {
  return (v) => v.screen === name && !v.transition;
}

export function button(view, picture, tag) {
  return view.buttons.find((b) => b.picture === picture && (tag === undefined || b.tag === tag));
}

// A player's tap on a button: the real mouse, or a finger when `touch`.
export async function tap(page, picture, {tag, touch = false} = {}) {
  const view = await waitFor(page, (v) => !v.transition && !!button(v, picture, tag), picture + " button");
  const b = button(view, picture, tag);
  if (touch) await page.touchscreen.tap(b.x, b.y);
  else await page.mouse.click(b.x, b.y, {delay: 40});
}

// A drag with the mouse button held, through `steps` moves.
export async function drag(page, from, to, steps = 6) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; ++i)
    await page.mouse.move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  await page.mouse.up();
}

// From the start of a fresh game to the main menu: the cross-ad screen is
// left with its play button, the splash hands over by itself.
export async function toMenu(page) {
  await waitFor(page, (v) => ["CrossAds", "OrblixMenu"].includes(v.screen), "start screen");
  const view = await inspect(page);
  if (view.screen === "CrossAds") await page.keyboard.press("Escape"); // the back key leaves it
  return waitFor(page, onScreen("OrblixMenu"), "main menu");
}

export async function screenshot(page, name) {
  fs.mkdirSync(artefacts, {recursive: true});
  const file = path.join(artefacts, name + ".png");
  await page.screenshot({path: file});
  return file;
}

// A tap on the text a player reads (a label button's caption).
export async function tapText(page, text) {
  const view = await waitFor(page, (v) => !v.transition && v.labels.some((l) => l.text === text), `"${text}"`);
  const label = view.labels.filter((l) => l.text === text).pop();
  await page.mouse.click(label.x, label.y, {delay: 40});
}

// Taps the edit box showing `placeholder` and types `text` on the keyboard.
export async function typeInto(page, placeholder, text) {
  const view = await waitFor(page, (v) => v.edits.some((e) => e.placeholder === placeholder), `the box "${placeholder}"`);
  const box = view.edits.filter((e) => e.placeholder === placeholder).pop();
  await page.mouse.click(box.x, box.y, {delay: 40});
  await waitFor(page, (v) => v.edits.some((e) => e.placeholder === placeholder && e.focused), "the box's focus");
  await page.keyboard.type(text, {delay: 20});
  await page.keyboard.press("Enter");
  return waitFor(page, (v) => v.edits.some((e) => e.placeholder === placeholder && e.text === text && !e.focused),
                 `"${text}" in the box`);
}
