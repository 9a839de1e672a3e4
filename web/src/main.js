// The page around the browser reader: it fetches the bundle and an issue (from ?issue=URL,
// the page's own data-issue, a drop or a file picker), puts them into the reader's file
// system and starts it; it keeps the reader's settings in the browser's storage, offers
// saved articles as downloads and shows the reader's messages as a dialog.
// Nothing leaves the browser: issues opened from the disk are read locally.
// Bundled with its libraries into vork-page.js at build time (web/build.mjs).
import { readerAudio } from "./audio.js";
import { readByTouch } from "./touch.js";
import { pressKey } from "./reader-input.js";
import { unzip, zipFiles } from "./zip.js";
import { issueFileUrl, issueFolderUrl, openableLink, safePath } from "./addresses.js";

{
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  const stage = $("stage");
  const ISSUE_DIR = "/issue";
  const FONT_DIR = "/fonts";
  const CONFIG_HOME = "/settings";  // the reader's settings file: CONFIG_HOME/vork/settings
  const SETTINGS_KEY = "vork-settings";
  const SMOOTH_KEY = "vork-smooth";
  // What the page has seen, for people and for the page's own tests.
  // Times are milliseconds since the navigation started (performance.now()).
  const page = (window.vorkPage = { state: "idle", downloads: [], links: [], messages: [], exitCode: null,
    frames: 0, firstFrameAt: null, lastFrameAt: null, settingsBeingStored: 0 });

  // ---- settings ----
  // The reader's settings file lives on its persistent file system (IDBFS, in IndexedDB),
  // and the page's switches read and change it through the reader's own parser. The page's
  // one setting of its own (smooth scaling) is in localStorage. Where the browser refuses
  // its storage (site data blocked) or it is full, they last for this visit.
  const unstored = new Map();
  const store = {
    get(key) {
      if (unstored.has(key)) return unstored.get(key);
      try { return localStorage.getItem(key); } catch (e) { return null; }
    },
    set(key, value) {
      try { localStorage.setItem(key, value); unstored.delete(key); } catch (e) { unstored.set(key, value); }
    },
    remove(key) {
      unstored.delete(key);
      try { localStorage.removeItem(key); } catch (e) { /* nothing kept there */ }
    },
  };
  const reader = {};  // the runtime's setting calls, once it is up
  const SWITCHES = [["sound", "sound", "1"], ["windowed", "windowed", "0"], ["show-setup", "Show setup", "1"]];
  function showSettings() {
    for (const [id, name, fallback] of SWITCHES) {
      const value = reader.setting ? reader.setting(name) : null;
      $(id).checked = (value === null ? fallback : value) !== "0";
      $(id).disabled = !reader.setting;
    }
    $("smooth").checked = store.get(SMOOTH_KEY) === "1";
    canvas.classList.toggle("smooth", $("smooth").checked);
  }
  for (const [id, name] of SWITCHES) {
    $(id).addEventListener("change", (e) => {
      if (reader.set) reader.set(name, e.target.checked ? "1" : "0");
      // A reader playing goes quiet and comes back with the switch; one started without
      // sound has none to bring back until its next start.
      if (id === "sound" && audio) audio.setWanted(e.target.checked);
    });
  }
  $("smooth").addEventListener("change", (e) => {
    store.set(SMOOTH_KEY, e.target.checked ? "1" : "0");
    showSettings();
  });
  showSettings();

  // ---- full screen: the button, and the reader's own requests (start-up, Alt+Enter) ----
  // The stage goes full screen rather than the canvas: a full-screen canvas would be
  // letterboxed inside its own box, and the reader would read the mouse against that box.
  let fullscreenWanted = false;  // asked for before the browser allowed it
  function setFullscreen(on) {
    fullscreenWanted = false;
    if (!on === !document.fullscreenElement) return;
    if (!on) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => { fullscreenWanted = true; });
  }
  $("fullscreen").addEventListener("click", () => { setFullscreen(!document.fullscreenElement); canvas.focus(); });
  // Browsers allow full screen only in answer to a key or click: a request that came
  // without one (a reader started without its setup dialog) waits for the next. Alt+Enter
  // is the reader's own switch.
  for (const type of ["mousedown", "keydown"]) {
    canvas.addEventListener(type, (e) => {
      if (fullscreenWanted && !(e.altKey && e.key === "Enter")) setFullscreen(true);
    });
  }

  // ---- the message box ----
  function messageBox(caption, text) {
    page.messages.push({ caption, text });
    $("message-caption").textContent = caption;
    $("message-text").textContent = text;
    const dialog = $("message");
    if (!dialog.open) dialog.showModal();
  }

  // ---- loading bar over every download ----
  const progress = { loaded: 0, total: 0 };
  function showProgress(text) {
    // Fonts fetched while the reader runs have no bar over its picture, and the reader
    // fetched ahead while the page waits for an issue none over the words that ask for one.
    if (page.state === "running" || stage.classList.contains("idle")) return;
    $("loading").hidden = false;
    $("progress").max = Math.max(progress.total, 1);
    $("progress").value = progress.loaded;
    if (text) $("status").textContent = text;
  }
  async function fetchBytes(url, optional) {
    const response = await fetch(url);
    if (!response.ok) {
      if (optional) return null;
      throw new Error(`${url}: ${response.status} ${response.statusText}`);
    }
    return countDownload(response);
  }
  // Reads a response whole, counting it in the loading bar.
  async function countDownload(response) {
    const size = Number(response.headers.get("Content-Length")) || 0;
    progress.total += size;
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      progress.loaded += value.length;
      if (got > size) progress.total += value.length;
      showProgress();
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    return bytes;
  }

  // ---- issues from a URL: vork.cfg, data/vork.dat and the files of manifest.txt ----
  async function issueFromUrl(base) {
    const folder = issueFolderUrl(base, location.href);
    if (!folder) throw new Error(`${base} is on another site; the page reads issues from its own site only`);
    const manifest = await fetchBytes(new URL("manifest.txt", folder).href, true);
    let names;
    if (manifest) {
      names = new TextDecoder().decode(manifest).split(/\r?\n/).map((l) => l.trim()).filter((l) => l && !l.startsWith("#"));
    } else {
      names = ["vork.cfg", "data/vork.dat"];
    }
    const files = [];
    await Promise.all(names.map(async (name) => {
      const url = issueFileUrl(folder, name);
      if (!url) {
        console.warn(`manifest.txt: ${JSON.stringify(name)} is not a file of the issue's folder; not fetched`);
        return;
      }
      const bytes = await fetchBytes(url, !manifest);
      if (bytes) files.push({ path: safePath(name), bytes });
    }));
    return files;
  }

  // ---- issues from the disk: a folder, loose files or a zip ----
  // Folder contents arrive with the folder's own name in front; the issue is what is inside.
  function stripCommonFolder(files) {
    for (;;) {
      const first = files.length ? files[0].path.split("/")[0] : "";
      if (!first || !files.every((f) => f.path.startsWith(first + "/"))) return files;
      if (files.some((f) => /^(vork\.cfg|vork\.dat)$/i.test(f.path))) return files;
      files = files.map((f) => ({ ...f, path: f.path.slice(first.length + 1) }));
    }
  }
  async function issueFromDisk(list) {  // list of { path, file }
    let files = [];
    for (const { path, file } of list) files.push({ path, bytes: new Uint8Array(await file.arrayBuffer()) });
    if (files.length === 1 && /\.zip$/i.test(files[0].path)) files = unzip(files[0].bytes);
    files = stripCommonFolder(files.map((f) => ({ ...f, path: safePath(f.path) })).filter((f) => f.path));
    // A vork.dat given alone or beside vork.cfg goes where the reader looks first.
    files = files.map((f) => (/^vork\.dat$/i.test(f.path) ? { ...f, path: "data/vork.dat" } : f));
    const hasConfig = files.some((f) => /^vork\.cfg$/i.test(f.path));
    if (!hasConfig && !files.some((f) => /^data\/vork\.dat$/i.test(f.path)))
      throw new Error("This is not an issue: it holds no vork.cfg and no vork.dat. Open an issue's folder, " +
        "its vork.dat and vork.cfg, or a zip of the folder.");
    // The reader needs the issue's data file, whatever lies loose beside it.
    if (!files.some((f) => /^data\/vork\.dat$/i.test(f.path)))
      throw new Error("This issue has no vork.dat, its data file: its vork.cfg and loose files alone cannot be " +
        "read. Open the folder that holds vork.dat (or data/vork.dat) beside vork.cfg, or give vork.dat with " +
        "the other files.");
    return files;
  }
  function walkEntry(entry, prefix, out) {
    return new Promise((resolve) => {
      if (entry.isFile) {
        entry.file((file) => { out.push({ path: prefix + entry.name, file }); resolve(); }, () => resolve());
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        const more = () => reader.readEntries(async (entries) => {
          if (!entries.length) return resolve();
          for (const e of entries) await walkEntry(e, prefix + entry.name + "/", out);
          more();
        }, () => resolve());
        more();
      } else resolve();
    });
  }
  stage.addEventListener("dragover", (e) => { e.preventDefault(); $("drop").classList.add("over"); });
  stage.addEventListener("dragleave", () => $("drop").classList.remove("over"));
  stage.addEventListener("drop", async (e) => {
    e.preventDefault();
    $("drop").classList.remove("over");
    const list = [];
    const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
    if (entries.length) for (const entry of entries) await walkEntry(entry, "", list);
    else for (const file of e.dataTransfer.files) list.push({ path: file.name, file });
    openFromDisk(list);
  });
  for (const [button, input] of [["open-folder", "pick-folder"], ["open-files", "pick-files"]]) {
    $(button).addEventListener("click", () => $(input).click());
    $(input).addEventListener("change", (e) => {
      openFromDisk([...e.target.files].map((file) => ({ path: file.webkitRelativePath || file.name, file })));
      e.target.value = "";
    });
  }
  async function openFromDisk(list) {
    if (page.state !== "idle") {
      messageBox("Vork", "An issue is open already; reload the page to open another one.");
      return;
    }
    try {
      start(await issueFromDisk(list));
    } catch (err) {
      messageBox("Vork error", String(err.message || err));
    }
  }

  // ---- saved articles: the page and its pictures as one zip download ----
  function listFiles(FS, dir, out) {
    let names;
    try { names = FS.readdir(dir); } catch (e) { return out; }
    for (const name of names) {
      if (name === "." || name === "..") continue;
      const path = `${dir}/${name}`;
      const mode = FS.lstat(path).mode;
      if (FS.isDir(mode)) listFiles(FS, path, out);
      else if (FS.isFile(mode)) out.add(path);
    }
    return out;
  }
  // The reader writes a saved article in one go between two frames; what is new since the
  // last look is one article and its pictures.
  function watchSaves(FS) {
    const roots = [ISSUE_DIR, "/home"];
    const known = new Set();
    for (const r of roots) listFiles(FS, r, known);
    setInterval(() => {
      const now = new Set();
      for (const r of roots) listFiles(FS, r, now);
      const fresh = [...now].filter((p) => !known.has(p) && !/\.tmp/.test(p));
      fresh.forEach((p) => known.add(p));
      const pages = fresh.filter((p) => /\.html?$/i.test(p));
      if (!pages.length) return;
      const name = pages[0].split("/").pop().replace(/\.html?$/i, "");
      const zip = zipFiles(fresh.map((p) => ({ name: p.split("/").pop(), bytes: FS.readFile(p) })));
      const a = document.createElement("a");
      a.href = URL.createObjectURL(zip);
      a.download = `${name}.zip`;
      document.body.appendChild(a);
      a.click();
      a.remove();
      page.downloads.push({ name: a.download, files: fresh.map((p) => p.split("/").pop()) });
    }, 300);
  }

  // ---- the reader ----
  let audio = null;
  // Only the table of fonts comes first; the reader fetches a face when it needs it.
  const fontsPromise = fetchBytes("fonts/fonts.txt").then((table) => [{ path: "fonts.txt", bytes: table }]);
  // The reader is compiled while it downloads, and the browser keeps the compiled code with
  // its cached copy; a server that does not call it application/wasm gets it compiled whole.
  const wasmPromise = (async () => {
    const response = await fetch("vork.wasm");
    if (!response.ok) throw new Error(`vork.wasm: ${response.status} ${response.statusText}`);
    countDownload(response.clone()).catch(() => {});
    if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(response.headers.get("Content-Type") || ""))
      return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
  })();
  fontsPromise.catch(() => {});
  wasmPromise.catch(() => {});

  function writeTree(FS, root, files) {
    for (const { path, bytes } of files) {
      let dir = root;
      const parts = path.split("/");
      for (const part of parts.slice(0, -1)) {
        dir += "/" + part;
        if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
      }
      FS.writeFile(`${root}/${path}`, bytes);
    }
  }

  // The runtime starts with the page, so that the switches show the stored settings and
  // the reader is compiled before an issue comes; main runs once the issue is in place.
  const runtimeReady = new Promise((resolve, reject) => {
    const Module = (window.Module = {
      canvas,
      instantiateWasm: (imports, receive) => {
        wasmPromise.then((wasm) => WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm)))
          .catch(reject);
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      vorkMessageBox: messageBox,
      vorkSettingsSaved: () => {
        page.settingsBeingStored++;
        Module.FS.syncfs(false, () => page.settingsBeingStored--);
        showSettings();
      },
      // The reader opens web and mail links only; the page holds to that as well.
      vorkOpenLink: (target) => {
        const address = openableLink(target);
        if (!address) {
          messageBox("Vork", `Link not opened: ${target}`);
          return 0;
        }
        window.open(address, "_blank", "noopener,noreferrer");
        page.links.push(target);
        return 1;
      },
      // What the picture shows in words (an article's page, the menu's topics), for
      // screen readers.
      vorkShowWords: (text) => { $("words").textContent = text; },
      vorkFrameShown: () => {
        page.lastFrameAt = performance.now();
        if (!page.frames++) page.firstFrameAt = page.lastFrameAt;
      },
      vorkSetFullscreen: setFullscreen,
      vorkAudioOpen: (rate, frames) => audio.open(rate, frames),
      vorkAudioResume: () => audio.resume(),
      vorkAudioClose: () => audio.close(),
      // The reader composes a frame when the browser is about to paint; a hidden page
      // paints nothing, and the reader then goes on at a walk.
      vorkNextPaint: () => new Promise((resolve) => {
        const late = setTimeout(resolve, 100);
        requestAnimationFrame(() => { clearTimeout(late); resolve(); });
      }),
      vorkFetchFont: async (name, path) => {
        try {
          Module.FS.writeFile(path, await fetchBytes(`fonts/${encodeURIComponent(name)}`));
          return 1;
        } catch (err) {
          console.warn(`font ${name}: ${err.message || err}`);
          return 0;
        }
      },
      onExit: (code) => {
        page.state = "ended";
        document.body.classList.remove("reading");
        $("back").hidden = true;
        page.exitCode = code;
        setFullscreen(false);
        $("status").textContent = "The reader has ended. Reload the page to read again.";
        $("loading").hidden = false;
        $("progress").hidden = true;
      },
      preRun: [() => {
        const { FS, ENV } = Module;
        // The canvas is read back and scaled by the page: SDL draws it as a 2D picture.
        ENV.SDL_RENDER_DRIVER = "software";
        ENV.XDG_CONFIG_HOME = CONFIG_HOME;
        FS.mkdir(ISSUE_DIR);
        FS.mkdir(FONT_DIR);
        FS.mkdir(CONFIG_HOME);
        FS.mount(FS.filesystems.IDBFS, {}, CONFIG_HOME);
        Module.addRunDependency("settings");
        FS.syncfs(true, (err) => {
          if (err) console.info(`Vork: the settings are kept for this visit only (${err.message || err}).`);
          const file = `${CONFIG_HOME}/vork/settings`;
          if (!FS.analyzePath(`${CONFIG_HOME}/vork`).exists) FS.mkdir(`${CONFIG_HOME}/vork`);
          // Settings an earlier page kept in localStorage move to the file once.
          const earlier = store.get(SETTINGS_KEY);
          if (earlier && !FS.analyzePath(file).exists) {
            FS.writeFile(file, earlier);
            FS.syncfs(false, () => {});
          }
          if (earlier) store.remove(SETTINGS_KEY);
          Module.removeRunDependency("settings");
        });
      }],
      onRuntimeInitialized: () => {
        // Straight calls: ccall would wait for the reader's main, which waits between frames.
        const withText = (texts, call) => {
          const at = texts.map((t) => {
            const bytes = new TextEncoder().encode(t);
            const p = Module._malloc(bytes.length + 1);
            Module.HEAPU8.set(bytes, p);
            Module.HEAPU8[p + bytes.length] = 0;
            return p;
          });
          try { return call(...at); } finally { at.forEach((p) => Module._free(p)); }
        };
        reader.setting = (name) => withText([name], (n) => {
          const at = Module._VorkSettingValue(n);
          return at ? Module.UTF8ToString(at) : null;
        });
        reader.set = (name, value) => withText([name, value], (n, v) => Module._VorkSetSetting(n, v));
        showSettings();
        resolve(Module);
      },
    });
    audio = readerAudio(Module, () => $("sound").checked);
    const script = document.createElement("script");
    script.src = "vork.js";
    script.onerror = () => reject(new Error("vork.js could not be loaded"));
    document.body.appendChild(script);
  });
  runtimeReady.catch(() => {});

  async function start(issueFiles) {
    if (page.state !== "idle") return;
    page.state = "loading";
    stage.classList.remove("idle");
    showProgress("Loading…");
    let Module, fonts;
    try {
      [Module, fonts] = await Promise.all([runtimeReady, fontsPromise]);
    } catch (err) {
      page.state = "failed";
      messageBox("Vork error", `The reader could not be loaded: ${err.message || err}`);
      return;
    }
    const { FS } = Module;
    writeTree(FS, FONT_DIR, fonts);
    writeTree(FS, ISSUE_DIR, issueFiles);
    FS.chdir(ISSUE_DIR);
    $("loading").hidden = true;
    page.state = "running";
    page.startedAt = performance.now();
    document.body.classList.add("reading");
    $("back").hidden = false;
    canvas.focus();
    watchSaves(FS);
    Module.callMain([]);
  }
  canvas.addEventListener("mousedown", () => canvas.focus());

  // The page's controls keep their keys (Space on a switch is not a key for the reader);
  // Tab leaves the picture, except in the setup dialog, whose controls it walks through.
  const keysForTheReader = (e) => {
    const own = e.target !== canvas && e.target !== document.body && e.target !== document.documentElement;
    if (own || (e.key === "Tab" && canvas.classList.contains("scaled"))) e.stopPropagation();
  };
  for (const type of ["keydown", "keyup", "keypress"]) document.addEventListener(type, keysForTheReader);
  // Back: Escape for the reader, from the page (the way back on a touch screen).
  $("back").addEventListener("click", () => {
    pressKey(canvas, "Escape");
    canvas.focus({ preventScroll: true });
  });
  readByTouch(stage, canvas, () => page.state === "running", () => document.body.classList.add("touch"));

  // A published issue comes with a service worker that keeps it for reading offline.
  if (document.body.dataset.offline && "serviceWorker" in navigator) {
    navigator.serviceWorker.register(document.body.dataset.offline).catch((err) =>
      console.info(`Vork: this issue will not be kept for reading offline (${err.message || err}).`));
  }
  // The setup dialog and the splash use the canvas at their own size, one canvas pixel a
  // CSS pixel, made smaller only where the stage is narrower (a phone upright). The
  // reader's 640 x 480 picture, or a whole multiple of it drawn for a screen of many pixels
  // per point, is scaled to the page.
  const fitCanvas = () => {
    const main = canvas.width % 640 === 0 && canvas.width > 0 && canvas.width * 3 === canvas.height * 4;
    canvas.classList.toggle("scaled", main);
    if (main) return;
    const room = (size, own) => (size > 0 ? size / own : Infinity);
    const fit = Math.min(1, room(stage.clientWidth, canvas.width), room(stage.clientHeight, canvas.height));
    canvas.style.width = `${canvas.width * fit}px`;
    canvas.style.height = `${canvas.height * fit}px`;
  };
  new MutationObserver(fitCanvas).observe(canvas, { attributes: true, attributeFilter: ["width", "height"] });

  const issue = new URLSearchParams(location.search).get("issue") || document.body.dataset.issue;
  if (issue) {
    showProgress("Loading the issue…");
    issueFromUrl(issue).then(start, (err) => {
      $("loading").hidden = true;
      messageBox("Vork error", `The issue could not be loaded: ${err.message || err}`);
    });
  } else {
    stage.classList.add("idle");
  }
}
