// Reads the published demo on a phone-sized page (390 x 844, touch only) in Chromium or
// Firefox ESR (the latter over WebDriver BiDi), and checks what issue readers on a phone and
// with a screen reader get. Run by tests/web/run.sh, twice per browser:
//   node read-by-touch.mjs chromium|firefox URL SITE_DIR PROFILE_DIR first|offline
// first: from the setup dialog to the outro by taps, a swipe, a long press and the page's
// Back control; the bar on one line, the picture the page's width, the live region holding
// the menu's topics and each page's words, as many frames made as the page paints, a quiet
// console, and the service worker keeping the issue. offline (the server stopped): the same
// profile opens the issue again from the worker's cache, to its menu.
// Prints "figure: name value" lines; exits 1 on the first failed stage.
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [which, url, site, profile, mode] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stage = (text) => console.log(`stage: ${which} ${mode}: ${text}`);
let browser, page;
async function fail(text) {
  console.error(`FAIL: ${which} ${mode}: ${text}`);
  if (page) {
    const seen = await page.evaluate(() => JSON.stringify({ page: window.vorkPage, size: [canvas.width, canvas.height],
      words: document.getElementById("words").textContent })).catch(() => "");
    console.error(`  the page: ${seen}`);
    const shot = await page.evaluate(() => canvas.toDataURL("image/png")).catch(() => null);
    if (shot) fs.writeFileSync(path.join(profile, `..`, `touch-${which}-${mode}-failed.png`), Buffer.from(shot.split(",")[1], "base64"));
  }
  if (browser) await browser.close().catch(() => {});
  process.exit(1);
}

fs.mkdirSync(profile, { recursive: true });
const launchedAt = Date.now();
browser = which === "firefox"
  ? await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true,
    userDataDir: profile, extraPrefsFirefox: {
      // A desktop Firefox sends touch events only where it finds a touch screen.
      "dom.w3c_touch_events.enabled": 1,
      "media.autoplay.default": 0,
    } })
  : await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", `--user-data-dir=${profile}`,
      ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])] });
console.log(`figure: ${which}-launch-ms ${Date.now() - launchedAt}`);
page = (await browser.pages())[0] || await browser.newPage();
await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
const errors = [];
const noise = [];
page.on("pageerror", (e) => errors.push(e.message));
page.on("console", (m) => {
  if (!["info", "log", "debug"].includes(m.type())) noise.push(`${m.type()}: ${m.text()}`);
});
// The frames the reader puts on the canvas, and the frames the page paints.
await page.evaluateOnNewDocument(() => {
  window.vorkTap = { frames: 0, paints: 0 };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    window.vorkTap.frames++;
    return put.apply(this, a);
  };
  const paint = () => { window.vorkTap.paints++; requestAnimationFrame(paint); };
  requestAnimationFrame(paint);
});

const state = () => page.evaluate(() => window.vorkPage.state);
const canvasSize = () => page.evaluate(() => [canvas.width, canvas.height]);
const words = () => page.evaluate(() => document.getElementById("words").textContent);
async function waitFor(what, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const r = await test();
    if (r) return r;
    await sleep(100);
  }
  await fail(`${what} (waited ${ms} ms)`);
}
// Points of a picture of width x height (the canvas's own size by default) shown on the
// canvas, to page points. The setup dialog and the splash may be drawn at the device's
// pixel ratio, their 340 x 128 points then on a canvas of three times as many pixels.
async function at(x, y, width, height) {
  const box = await page.evaluate(() => canvas.getBoundingClientRect().toJSON());
  const [w, h] = width ? [width, height] : await canvasSize();
  return [box.x + (x + 0.5) * box.width / w, box.y + (y + 0.5) * box.height / h];
}
async function tap(x, y, width, height) {
  const [px, py] = await at(x, y, width, height);
  await page.touchscreen.tap(px, py);
}
async function press(x, y, ms) {
  const [px, py] = await at(x, y);
  await page.touchscreen.touchStart(px, py);
  await sleep(ms);
  await page.touchscreen.touchEnd();
}
async function swipe(x0, x1, y) {
  const [ax, ay] = await at(x0, y), [bx] = await at(x1, y);
  await page.touchscreen.touchStart(ax, ay);
  for (let i = 1; i <= 5; i++) {
    await page.touchscreen.touchMove(ax + (bx - ax) * i / 5, ay);
    await sleep(20);
  }
  await page.touchscreen.touchEnd();
}
async function tapBack() {
  const box = await page.evaluate(() => document.getElementById("back").getBoundingClientRect().toJSON());
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}
// Taps until the live region says what is waited for.
async function tapUntil(what, x, y, said, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(400)) {
    if (said(await words())) return;
    await tap(x, y);
  }
  await fail(`${what} (tapped for ${ms} ms; the live region holds ${JSON.stringify(await words())})`);
}
const menuSaid = (w) => w.startsWith("Topics:\n");

async function toTheMenu() {
  await page.goto(url);
  await waitFor("the setup dialog", async () => (await state()) === "running" && (await canvasSize())[0] !== 640, 30000);
  await sleep(300);
  await tap(293, 104, 340, 128);  // Start
  await waitFor("the main window", async () => (await canvasSize()).join() === "640,480", 30000);
  // Beside the menu's box: a tap that comes after the menu is there opens nothing.
  await tapUntil("the menu after the title", 40, 440, menuSaid, 30000);
}

if (mode === "offline") {
  await toTheMenu();
  const kept = await page.evaluate(() => !!navigator.serviceWorker.controller);
  if (!kept) await fail("the page was not served by its service worker");
  stage(`the issue opened without the server, to its menu (${(await words()).split("\n").length - 1} topics)`);
} else {
  await toTheMenu();
  stage("setup dialog and title by taps, to the menu");
  // Upright on a phone: the bar keeps to one line, the picture takes the page's width, and
  // the Back control is there beside it.
  const layout = await page.evaluate(() => {
    const r = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    return { bar: r("bar"), canvas: r("canvas"), back: r("back"), width: innerWidth,
      backShown: getComputedStyle(document.getElementById("back")).display !== "none" };
  });
  if (layout.bar.height > 48) await fail(`the bar takes ${layout.bar.height} px: more than one line`);
  if (Math.abs(layout.canvas.width - layout.width) > 1) await fail(`the picture is ${layout.canvas.width} px wide in ${layout.width}`);
  const overlap = layout.back.bottom > layout.canvas.top && layout.back.top < layout.canvas.bottom;
  if (!layout.backShown || layout.back.width < 40 || overlap) await fail(`the Back control: ${JSON.stringify(layout)}`);
  stage(`portrait: bar ${layout.bar.height} px, picture ${layout.canvas.width} x ${layout.canvas.height}`);

  const topics = (await words()).split("\n").slice(1);
  if (topics.length < 2 || topics.filter((t) => t.endsWith(" (selected)")).length !== 1)
    await fail(`the menu's words: ${JSON.stringify(topics)}`);
  const cfg = fs.readFileSync(path.join(site, "issue", "vork.cfg"), "latin1");
  const menuAt = (key) => Number((cfg.match(new RegExp(`^!menu ${key} (-?\\d+)`, "m")) || [])[1]);
  const [mx, my] = [menuAt("x"), menuAt("y")];
  const firstTopicY = my - (topics.length * 14) / 2 + 7;
  const article = (w) => /, page 1 of \d+\n\S/.test(w);
  await tapUntil("the first topic's article", mx, firstTopicY, article, 10000);
  const page1 = await words();
  stage(`a topic tapped; the live region holds its page: ${JSON.stringify(page1.slice(0, 60))}…`);

  await swipe(560, 80, 300);
  await waitFor("the next page after a swipe", async () => /, page 2 of \d+\n\S/.test(await words()), 5000);
  const page2 = await words();
  if (page2.split("\n").slice(1).join() === page1.split("\n").slice(1).join()) await fail("page 2 has page 1's words");
  stage("a swipe turned the page, and the live region its words");

  await press(320, 300, 900);
  await waitFor("the menu after a long press", async () => menuSaid(await words()), 5000);
  stage("a long press went back to the menu");
  await tapUntil("the article again", mx, firstTopicY, article, 10000);
  await tapBack();
  await waitFor("the menu after Back", async () => menuSaid(await words()), 5000);
  stage("the Back control went back to the menu");

  // Leaving the menu starts the outro, which draws every frame: as many as the page paints.
  await tapBack();
  await sleep(1500);
  const t0 = await page.evaluate(() => ({ ...window.vorkTap }));
  await sleep(3000);
  const t1 = await page.evaluate(() => ({ ...window.vorkTap }));
  const made = t1.frames - t0.frames, painted = t1.paints - t0.paints;
  console.log(`figure: ${which}-outro-frames-per-painted-frame ${(made / painted).toFixed(3)} (${made} made, ${painted} painted)`);
  if (painted < 30 || made > painted * 1.05 || made < painted * 0.5)
    await fail(`the outro made ${made} frames while the page painted ${painted}`);
  stage("the outro makes one frame per painted frame");
  await tapBack();
  await sleep(300);
  await tapBack();
  await waitFor("the reader's end", async () => (await state()) === "ended", 20000);
  const code = await page.evaluate(() => window.vorkPage.exitCode);
  if (code !== 0) await fail(`the reader ended with ${code}`);
  stage("Back left the outro and the reader ended with 0");

  // Everything the reader and the issue need is in the worker's cache for the next visit.
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = ["vork.wasm", "vork.js", "index.html", "issue/vork.cfg", "issue/data/vork.dat", "fonts/fonts.txt"];
    const missing = [];
    for (const n of names) if (!(await caches.match(new URL(n, location.href).href))) missing.push(n);
    return missing;
  });
  if (cached.length) await fail(`the service worker keeps no ${cached.join(", ")}`);
  stage("the service worker keeps the reader and the issue");
}
if (errors.length) await fail(`errors in the page: ${errors.join("; ")}`);
if (noise.length) await fail(`the console: ${noise.join(" | ")}`);
await browser.close();
console.log(`touch ${which} ${mode}: ok`);
