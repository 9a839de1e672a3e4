// Reads published issues in the browser reader with headless Chromium and checks every
// stage on the canvas, read back with toDataURL. Run by tests/web/run.sh.
//   node read-issue.mjs URL NATIVE_SHOTS_DIR DISK_DIR WORK_DIR
// First the demo, setup to outro, its start-up figures and a fatal error (WORK_DIR/
// native-fatal.txt: the desktop reader's standard error on that issue); then, in the same
// browser, the small test issue of DISK_DIR opened from the disk in each way the page
// offers, in full screen and out, with the page's switches kept over the reloads.
// Prints the figures as "figure: name value" lines; exits 1 on the first failed stage.
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [url, source, disk, work] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stage = (text) => console.log(`stage: ${text}`);
let browser;
let page;
async function fail(text) {
  console.error(`FAIL: ${text}`);
  // What the canvas showed, for a look afterwards.
  if (page) {
    await shot("failed").catch(() => {});
    const seen = await page.evaluate(() => JSON.stringify({ page: window.vorkPage, size: [canvas.width, canvas.height] })).catch(() => "");
    console.error(`  the page: ${seen}`);
  }
  if (browser) await browser.close().catch(() => {});
  process.exit(1);
}

const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", `--user-data-dir=${fs.mkdtempSync(path.join(work, "profile-"))}`,
  "--window-size=1024,820"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args,
  defaultViewport: { width: 1024, height: 800 } });
page = await browser.newPage();
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));
// What the page says on the console beyond its own information: nothing, while it reads
// an issue that has no faults (no deprecated audio, no missing favicon, no decoder noise).
let noise = [];
page.on("console", (m) => {
  if (!["info", "log", "debug"].includes(m.type())) noise.push(`${m.type()}: ${m.text()}`);
});
async function quiet(where) {
  if (noise.length) await fail(`the console ${where}: ${noise.join(" | ")}`);
}
const downloads = path.join(work, "downloads");
fs.mkdirSync(downloads, { recursive: true });
const cdp = await page.createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

// Taps: every picture SDL puts on the canvas, and every block of sound that is not silent.
await page.evaluateOnNewDocument(() => {
  window.vorkTap = { frames: 0, audioBuffers: 0, loudBuffers: 0, shifts: 0 };
  // How far the page's layout shifted without a key or click before it.
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (!e.hadRecentInput) window.vorkTap.shifts += e.value;
  }).observe({ type: "layout-shift", buffered: true });
  // The RGBA bytes of a picture (the canvas by default), through a scratch canvas.
  window.vorkPixels = (source = document.getElementById("canvas"), x = 0, y = 0, w = source.width, h = source.height) => {
    const c = document.createElement("canvas");
    c.width = source.width;
    c.height = source.height;
    const g = c.getContext("2d");
    g.drawImage(source, 0, 0);
    return g.getImageData(x, y, w, h).data;
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    window.vorkTap.frames++;
    return put.apply(this, a);
  };
  // The blocks of sound the page hands its audio worklet.
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (data, ...rest) {
    if (data instanceof Float32Array) {
      window.vorkTap.audioBuffers++;
      for (let i = 0; i < data.length; i++) if (data[i] !== 0) { window.vorkTap.loudBuffers++; break; }
    }
    return post.call(this, data, ...rest);
  };
});

const canvasSize = () => page.evaluate(() => [canvas.width, canvas.height]);
// The page's switches as given (id: on), clicked where they differ, once the stored
// settings are shown (the switches of the reader's settings wait for its runtime).
async function setSwitches(wanted) {
  await waitFor("the page's switches", () => page.evaluate(() => !document.getElementById("sound").disabled), 30000);
  for (const [id, on] of Object.entries(wanted))
    if ((await page.evaluate((id) => document.getElementById(id).checked, id)) !== on) await page.click(`#${id}`);
  // Stored in the browser before the next page comes.
  await waitFor("the settings stored", () => page.evaluate(() => window.vorkPage.settingsBeingStored === 0), 10000);
}
const state = () => page.evaluate(() => window.vorkPage.state);
async function waitFor(what, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const r = await test();
    if (r) return r;
    await sleep(50);
  }
  await fail(`${what} (waited ${ms} ms)`);
}
// The canvas as RGBA bytes and a PNG file.
async function shot(name) {
  const dataUrl = await page.evaluate(() => canvas.toDataURL("image/png"));
  fs.writeFileSync(path.join(work, `web-${name}.png`), Buffer.from(dataUrl.split(",")[1], "base64"));
  return dataUrl;
}
// Pixels that differ between the canvas and a reference picture, outside a box.
async function difference(referencePng, skip) {
  const data = fs.readFileSync(referencePng).toString("base64");
  return page.evaluate(async (data, skip) => {
    // As stored: a gamma chunk in the reference must not shift its colours.
    const blob = await (await fetch(`data:image/png;base64,${data}`)).blob();
    const img = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    if (img.width !== canvas.width || img.height !== canvas.height) return { count: -1 };
    const c = { width: img.width, height: img.height };
    const want = window.vorkPixels(img);
    const got = window.vorkPixels();
    // The reader draws between tasks only: this frame is the one these pixels are from.
    const frameAt = window.vorkPage.lastFrameAt;
    let count = 0, x0 = 1e9, y0 = 1e9, x1 = -1, y1 = -1;
    for (let y = 0; y < c.height; y++) {
      for (let x = 0; x < c.width; x++) {
        if (skip && x >= skip[0] && y >= skip[1] && x < skip[2] && y < skip[3]) continue;
        const i = (y * c.width + x) * 4;
        if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
          count++;
          x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
        }
      }
    }
    return { count, box: [x0, y0, x1, y1], frameAt };
  }, data, skip);
}
async function blank() {
  return page.evaluate(() => {
    const d = window.vorkPixels();
    for (let i = 4; i < d.length; i += 4) if (d[i] !== d[0] || d[i + 1] !== d[1] || d[i + 2] !== d[2]) return false;
    return true;
  });
}
// Canvas coordinates (of its own pixels) to page coordinates.
async function at(x, y) {
  const box = await (await page.$("#canvas")).boundingBox();
  const [w, h] = await canvasSize();
  return [box.x + (x + 0.5) * box.width / w, box.y + (y + 0.5) * box.height / h];
}
async function click(x, y) { const [px, py] = await at(x, y); await page.mouse.click(px, py); }
async function key(name, ms = 300) { await page.keyboard.press(name); await sleep(ms); }
const CLOCK = [560, 410, 640, 460];  // the clock's corner of the strip, which shows the time
// The share of a region's pixels with the colour [r, g, b] (each within `near`).
async function share(x, y, w, h, [r, g, b], near = 0) {
  return page.evaluate((x, y, w, h, r, g, b, near) => {
    const d = window.vorkPixels(canvas, x, y, w, h);
    let n = 0;
    for (let i = 0; i < d.length; i += 4)
      if (Math.abs(d[i] - r) <= near && Math.abs(d[i + 1] - g) <= near && Math.abs(d[i + 2] - b) <= near) n++;
    return n / (d.length / 4);
  }, x, y, w, h, r, g, b, near);
}

async function throughSetupAndSplash() {
  await waitFor("the setup dialog", async () => (await state()) === "running" && (await canvasSize())[0] !== 640, 30000);
  await waitFor("the setup dialog drawn (not blank)", async () => !(await blank()), 5000);
  await shot("setup");
  await click(25, 53);   // "In a window"
  await click(293, 104); // Start
  stage("setup dialog answered");
  await waitFor("the splash", async () => { const [w] = await canvasSize(); return w !== 340 && w !== 640; }, 10000);
  await waitFor("the splash drawn (not blank)", async () => !(await blank()), 5000);
  await shot("splash");
  stage("splash");
  await waitFor("the main window", async () => (await canvasSize()).join() === "640,480", 30000);
}

// From the start of the navigation to the first frame equal to the desktop reader's menu,
// as the page stamped it; no key or click on the way.
async function loadToMenu(address, menuRef) {
  await page.goto(address);
  let frameAt = null;
  await waitFor(`the menu of ${address}`, async () => {
    const d = await difference(menuRef, CLOCK);
    if (d.count === 0) frameAt = d.frameAt;
    if (d.count === 0 && !frameAt) console.log(`stage: (the menu matched before a frame was stamped: ${JSON.stringify(d)})`);
    return d.count === 0;
  }, 30000);
  const { startedAt, shifts } = await page.evaluate(() => ({ startedAt: window.vorkPage.startedAt,
    shifts: window.vorkTap.shifts }));
  // Setup dialog, splash and picture take turns in one place, which the page keeps for them.
  if (shifts !== 0) await fail(`the page's layout shifted by ${shifts} on the way to the menu`);
  return { frameAt, startedAt };
}

await page.goto(url);
await throughSetupAndSplash();
await waitFor("the title picture (not blank)", async () => !(await blank()), 10000);
await shot("title");
stage("title");
// The title ends on a key; then the menu fades in until it is the desktop reader's frame.
const menuRef = path.join(source, "menu.png");
await key("Space", 0);
await waitFor("the menu, as the desktop reader draws it", async () =>
  (await difference(menuRef, CLOCK)).count === 0, 20000);
await shot("menu");
// VORK_WEB_SCREENSHOT=FILE keeps the whole page at the menu (the README's picture).
if (process.env.VORK_WEB_SCREENSHOT) await page.screenshot({ path: process.env.VORK_WEB_SCREENSHOT });
stage("menu equals the desktop reader's outside the clock");

// Every control of the page is reached by Tab, the picture among them, and Tab leaves the
// picture again (the reader has no use for it outside the setup dialog).
await page.evaluate(() => document.activeElement.blur());
const reached = new Set();
for (let i = 0; i < 10; i++) {
  await page.keyboard.press("Tab");
  reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
}
const controls = ["open-folder", "open-files", "fullscreen", "sound", "windowed", "smooth", "canvas"];
if (controls.some((c) => !reached.has(c))) await fail(`Tab reached only ${[...reached].join(", ")}`);
await page.focus("#canvas");
stage("Tab reaches every control and the picture");

const articleRef = path.join(source, "article.png");
await key("Enter", 0);
await waitFor("the article page, as the desktop reader draws it", async () =>
  (await difference(articleRef, CLOCK)).count === 0, 10000);
const article = await shot("article1");
stage("article page equals the desktop reader's outside the clock");

// The picture link of the welcome page: hovering brightens it, a click opens a new tab.
const [lx, ly] = await at(535, 390);
await page.mouse.move(lx, ly);
await waitFor("hovering the link brightens it", async () => (await shot("hovered")) !== article, 5000);
const tab = new Promise((resolve) => browser.once("targetcreated", resolve));
await page.mouse.down();
await page.mouse.up();
const opened = await Promise.race([tab, sleep(5000).then(() => null)]);
const links = await page.evaluate(() => window.vorkPage.links);
if (!links.length || !opened) await fail("the link did not open a new tab");
if (opened.type() === "page") {
  const popup = await opened.page();
  if (popup && (await popup.evaluate(() => window.opener !== null).catch(() => false)))
    await fail("the link's tab can reach the reader's page (no noopener)");
  if (popup) await popup.close();
}
await page.bringToFront();
stage(`link hovered and opened (${links[0]})`);
const [tx, ty] = await at(320, 10);
await page.mouse.move(tx, ty);
await waitFor("the link as it was with the pointer away", async () =>
  (await difference(articleRef, CLOCK)).count === 0, 5000);

await key("s", 0);
await waitFor("the saved article's download", async () => {
  const got = fs.readdirSync(downloads).filter((f) => f.endsWith(".zip"));
  return got.length > 0 && got;
}, 10000);
const saved = await page.evaluate(() => window.vorkPage.downloads[0]);
if (!saved.files.some((f) => /\.html?$/i.test(f)) || saved.files.length < 2)
  await fail(`the download lacks the page or its pictures: ${saved.files.join(", ")}`);
stage(`article saved as a download (${saved.name}: ${saved.files.join(", ")})`);

await key("ArrowRight", 0);
await waitFor("the next page", async () => (await shot("article2")) !== article, 10000);
stage("next page");

// Back in the menu, the first topic still chosen; the fifth topic is the text screens.
await key("Escape", 0);
await waitFor("the menu again", async () => (await difference(menuRef, CLOCK)).count === 0, 10000);
for (let i = 0; i < 4; i++) await key("ArrowDown", 50);
await key("Enter", 0);
const textScreen = async () => (await share(80, 50, 480, 350, [0, 0, 0x7f])) >= 0.4;
await waitFor("the text screen (its dark blue cells)", textScreen, 10000);
await shot("textscreen");
stage("text screen");

// The outro: black bars above and below the scene.
await key("Escape", 0);
let last = null;
await waitFor("the menu after the text screen, standing still", async () => {
  const now = await shot("back");
  const still = now === last && !(await textScreen());
  last = now;
  return still;
}, 10000);
await key("Escape", 0);
await waitFor("the outro's black bar", async () => (await share(0, 5, 640, 50, [0, 0, 0], 10)) > 0.98, 10000);
const f0 = await page.evaluate(() => window.vorkTap.frames);
await sleep(4000);
const f1 = await page.evaluate(() => window.vorkTap.frames);
const outro = await shot("outro1");
await sleep(500);
if ((await shot("outro2")) === outro) await fail("the outro does not move");
stage("outro");
const tap = await page.evaluate(() => window.vorkTap);
if (tap.loudBuffers < 10) await fail(`the sound is silent (${tap.loudBuffers} of ${tap.audioBuffers} buffers)`);
stage(`sound: ${tap.loudBuffers} of ${tap.audioBuffers} buffers not silent`);
// The page's sound switch silences the reader at once and brings it back.
const buffersIn = async (ms) => {
  const n0 = await page.evaluate(() => window.vorkTap.audioBuffers);
  await sleep(ms);
  return (await page.evaluate(() => window.vorkTap.audioBuffers)) - n0;
};
await page.click("#sound");
await sleep(200);
const muted = await buffersIn(600);
await page.click("#sound");
await sleep(200);
const back = await buffersIn(600);
if (muted !== 0 || back === 0) await fail(`the sound switch: ${muted} buffers switched off, ${back} on again`);
stage("sound switched off and on");
// The switch kept the keys it was given; the reader has them again from its picture.
await page.focus("#canvas");
await key("Escape", 300);
await key("Escape", 300);
await waitFor("the reader's end", async () => (await state()) === "ended", 20000);
const code = await page.evaluate(() => window.vorkPage.exitCode);
if (code !== 0) await fail(`the reader ended with ${code}`);
stage("the reader ended with 0");
const fetched = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname));
for (const f of new Set(["/index.html", ...fetched])) console.log(`fetched: ${decodeURIComponent(f).slice(1)}`);
console.log(`figure: outro-fps ${((f1 - f0) / 4).toFixed(1)}`);

// Start-up with the browser's cache warm and the setup dialog switched off, as a
// returning reader has it: the "quick" issue (the demo with its splash and title pauses
// at 0) twice, the second load counted, then the demo as it is.
await setSwitches({ "show-setup": false });
const quick = new URL("index.html?issue=quick/", url).href;
await loadToMenu(quick, menuRef);
const warm = await loadToMenu(quick, menuRef);
stage("the quick issue's menu, twice, without the setup dialog");
const asIs = await loadToMenu(url, menuRef);
stage("the demo's menu after its splash and title pauses, without the setup dialog");
console.log(`figure: load-to-reader-start-ms ${Math.round(warm.startedAt)}`);
console.log(`figure: load-to-menu-ms ${Math.round(warm.frameAt)}`);
console.log(`figure: demo-load-to-menu-ms ${Math.round(asIs.frameAt)}`);
await quiet("while the demo was read and loaded again");
stage("the console stayed quiet");

// A fatal error: the page shows the desktop reader's message and ends with 1 as it does.
await page.goto(new URL("index.html?issue=broken/", url).href);
await waitFor("the end after the fatal error", async () => (await state()) === "ended", 30000);
const ended = await page.evaluate(() => ({ code: window.vorkPage.exitCode, messages: window.vorkPage.messages,
  open: document.getElementById("message").open, shown: document.getElementById("message-text").textContent }));
// The desktop reader's standard error on the same issue (run.sh) holds its box's words.
const native = fs.readFileSync(path.join(work, "native-fatal.txt"), "latin1");
const [message] = ended.messages;
if (ended.messages.length !== 1 || message.caption !== "Vork error" || !message.text.startsWith("EXCEPTION: '") ||
    !native.includes(`${message.caption}: ${message.text}`))
  await fail(`the fatal error's message ${JSON.stringify(ended.messages)} is not the desktop reader's ${JSON.stringify(native)}`);
if (!ended.open || ended.shown !== message.text) await fail("the fatal error's dialog is not shown");
if (ended.code !== 1) await fail(`the reader ended with ${ended.code} after a fatal error`);
stage("a fatal error is shown as a dialog and ends the reader with 1");
noise = [];  // the fatal error's own words went to the console as well

// The small test issue opened from the disk, each way a reader has, on the bundle's own page
// (DISK_DIR holds the folder, a zip of it, and its vork.dat beside a loose vork.cfg).
const plain = new URL("plain/", url).href;
const drop = async (files) => {
  const [x, y] = await at(320, 240);
  const data = { items: [], files, dragOperationsMask: 1 };
  for (const type of ["dragEnter", "dragOver", "drop"]) await cdp.send("Input.dispatchDragEvent", { type, x, y, data });
};
const pick = async (button, files) => {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(button)]);
  await chooser.accept(files);
};
const waysIn = [
  ["its folder dropped", () => drop([path.join(disk, "issue")])],
  ["a zip of its folder, as macOS makes it, dropped", () => drop([path.join(disk, "issue.zip")])],
  ["its folder picked", () => pick("#open-folder", [path.join(disk, "issue")])],
  ["its vork.dat and vork.cfg picked", () => pick("#open-files", ["vork.dat", "vork.cfg"].map((f) => path.join(disk, "loose", f)))],
];
const switches = () => page.evaluate(() => ({ sound: document.getElementById("sound").checked,
  smooth: document.getElementById("smooth").checked, rendering: getComputedStyle(canvas).imageRendering }));
const fullscreen = () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
// The picture keeps 4:3 and fills the stage (the page below the bar, or the screen) one way.
async function fillsTheStage(where) {
  const [c, s] = await page.evaluate(() => [canvas, document.getElementById("stage")].map((e) => e.getBoundingClientRect().toJSON()));
  const fits = c.width <= s.width + 0.5 && c.height <= s.height + 0.5 &&
    (Math.abs(c.width - s.width) < 1 || Math.abs(c.height - s.height) < 1);
  if (Math.abs(c.width * 3 - c.height * 4) > 3 || !fits)
    await fail(`${where}: the picture is ${c.width} x ${c.height} in a stage of ${s.width} x ${s.height}`);
}
// Presses a key every 300 ms until the page shows what is waited for.
async function pressUntil(what, name, shown, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await key(name, 300)) if (await shown()) return;
  await fail(`${what} (pressed ${name} for ${ms} ms)`);
}
const altEnter = async () => {
  await page.keyboard.down("Alt");
  await key("Enter", 0);
  await page.keyboard.up("Alt");
};
for (const [i, [way, open]] of waysIn.entries()) {
  await page.goto(plain);
  await waitFor("the page", async () => (await state()) === "idle", 10000);
  if (i === 0) {
    // This issue has no sound effects: it is read with the page's sound switched off.
    await setSwitches({ sound: true, smooth: false, windowed: false, "show-setup": true });
    await page.click("#sound");
    await page.click("#smooth");
  } else {
    await setSwitches({});
  }
  const set = await switches();
  if (set.sound || !set.smooth || set.rendering !== "auto")
    await fail(`the page's switches ${i ? "after a reload" : "when clicked"}: ${JSON.stringify(set)}`);
  await open();
  // The setup dialog offers full screen; its Start is the key that lets the page have it.
  await waitFor("the setup dialog", async () => (await state()) === "running" && (await canvasSize())[0] !== 640, 30000);
  await sleep(300);
  await key("Enter", 0);
  await waitFor("the main window", async () => (await canvasSize()).join() === "640,480", 30000);
  await waitFor("full screen", async () => (await fullscreen()) === "stage", 5000);
  await fillsTheStage("full screen");
  if (i === 0) {
    // Alt+Enter leaves; the page's button brings it back behind the reader's back, and the
    // next Alt+Enter still leaves at once.
    await altEnter();
    await waitFor("a window after Alt+Enter", async () => !(await fullscreen()), 5000);
    await fillsTheStage("in the page");
    await page.click("#fullscreen");
    await waitFor("full screen from the button", async () => (await fullscreen()) === "stage", 5000);
    await altEnter();
    await waitFor("a window after the button and Alt+Enter", async () => !(await fullscreen()), 5000);
  }
  // The title is one grey picture; the menu after it is not.
  await pressUntil("the menu", "Space", async () => !(await blank()), 10000);
  await shot(`disk-${i}`);
  stage(`the test issue read, ${way}`);
  await pressUntil("the reader's end", "Escape", async () => (await state()) === "ended", 20000);
}
stage("the page's switches survive a reload");
await quiet("while the test issue was opened from the disk");
// With the browser's storage refused (site data blocked) the page still opens an issue;
// its switches then last for the visit.
await page.evaluateOnNewDocument(() => {
  for (const name of ["localStorage", "indexedDB"])
    Object.defineProperty(window, name, { get() { throw new DOMException("The operation is insecure.", "SecurityError"); } });
});
await page.goto(plain);
await waitFor("the page without storage", async () => (await state()) === "idle", 10000);
await setSwitches({});
const soundBefore = await page.evaluate(() => document.getElementById("sound").checked);
await page.click("#sound");
if ((await page.evaluate(() => document.getElementById("sound").checked)) === soundBefore)
  await fail("the sound switch without storage");
await drop([path.join(disk, "issue")]);
await waitFor("the setup dialog without storage", async () => (await state()) === "running" && (await canvasSize())[0] !== 640, 30000);
stage("the page without the browser's storage opens an issue");

if (errors.length) await fail(`errors in the page: ${errors.join("; ")}`);
await browser.close();
console.log("web: ok");
