// The page's zip files and touch gestures, without a browser: node --test.
import assert from "node:assert/strict";
import test from "node:test";

import { zipSync } from "../../web/node_modules/fflate/esm/index.mjs";
import { unzip, zipFiles } from "../../web/src/zip.js";
import { readByTouch } from "../../web/src/touch.js";

// Clears the language flag (bit 11) of every local and central header of a zip.
function withoutUtf8Flag(bytes) {
  const copy = bytes.slice();
  const view = new DataView(copy.buffer);
  for (let i = 0; i + 4 <= copy.length; i++) {
    const sig = view.getUint32(i, true);
    const at = sig === 0x04034b50 ? i + 6 : sig === 0x02014b50 ? i + 8 : -1;
    if (at >= 0) view.setUint16(at, view.getUint16(at, true) & ~0x800, true);
  }
  return copy;
}

test("zip names are UTF-8 where the flag says so, else CP437", () => {
  const zip = zipSync({ "Caf\u00e9/vork.cfg": new Uint8Array([1]), "__MACOSX/._vork.cfg": new Uint8Array([2]) });
  assert.deepEqual(unzip(zip).map((f) => f.path), ["Caf\u00e9/vork.cfg"]);
  // The same bytes, C3 A9, without the flag: two CP437 characters.
  assert.deepEqual(unzip(withoutUtf8Flag(zip)).map((f) => f.path), ["Caf\u251c\u2310/vork.cfg"]);
  assert.throws(() => unzip(new Uint8Array([1, 2, 3])), /This zip file cannot be read/);
});

test("a saved zip holds its files stored, with today's date", async () => {
  const page = new TextEncoder().encode("<html>");
  const blob = zipFiles([{ name: "Welcome.htm", bytes: page }, { name: "pic.bmp", bytes: new Uint8Array([66, 77]) }]);
  const bytes = new Uint8Array(await blob.arrayBuffer());
  assert.deepEqual(unzip(bytes).map((f) => [f.path, [...f.bytes]]), [["Welcome.htm", [...page]], ["pic.bmp", [66, 77]]]);
  const view = new DataView(bytes.buffer);
  assert.equal(view.getUint16(8, true), 0, "stored");
  const date = view.getUint16(12, true);
  const now = new Date();
  assert.deepEqual([(date >> 9) + 1980, (date >> 5) & 15, date & 31], [now.getFullYear(), now.getMonth() + 1, now.getDate()]);
});

// A stage and a canvas that record what the gestures hand the reader.
class FakeEvent {
  constructor(type, init = {}) { Object.assign(this, init, { type }); }
}
globalThis.KeyboardEvent = FakeEvent;
globalThis.MouseEvent = FakeEvent;
globalThis.window = globalThis;
function touchSetup() {
  const handlers = {};
  const stage = { addEventListener: (type, h) => { handlers[type] = h; } };
  const sent = [];
  const canvas = { dispatchEvent: (e) => sent.push(e.type === "mousedown" ? `${e.type} ${e.button}` : e.key ? `${e.type} ${e.key}` : e.type) };
  readByTouch(stage, canvas, () => true, () => {});
  const touch = (type, points, changed = points) => handlers[type]({
    type, target: canvas, cancelable: true, preventDefault() {}, stopPropagation() {},
    touches: type === "touchend" ? points.slice(changed.length) : points,
    changedTouches: changed.map(([x, y]) => ({ clientX: x, clientY: y })),
  });
  return { touch, sent };
}

test("a tap clicks, a swipe turns the page, two fingers click right", () => {
  const cases = [
    ["tap", (t) => { t("touchstart", [[100, 100]]); t("touchend", [[102, 101]]); }, ["mousemove", "mousedown 0", "mouseup"]],
    ["swipe left", (t) => {
      t("touchstart", [[300, 100]]); t("touchmove", [[200, 105]]); t("touchend", [[120, 110]]);
    }, ["keydown ArrowRight", "keyup ArrowRight"]],
    ["swipe right", (t) => { t("touchstart", [[100, 100]]); t("touchend", [[200, 100]]); }, ["keydown ArrowLeft", "keyup ArrowLeft"]],
    ["drag down", (t) => { t("touchstart", [[100, 100]]); t("touchend", [[110, 200]]); }, []],
    ["two fingers", (t) => {
      t("touchstart", [[100, 100]]);
      t("touchstart", [[100, 100], [160, 100]], [[160, 100]]);
      t("touchend", [[100, 100], [160, 100]], [[160, 100]]);
      t("touchend", [[100, 100]]);
    }, ["mousemove", "mousedown 2", "mouseup"]],
  ];
  for (const [what, gesture, want] of cases) {
    const { touch, sent } = touchSetup();
    gesture(touch);
    assert.deepEqual(sent, want, what);
  }
});

test("a long press clicks right once", async () => {
  const { touch, sent } = touchSetup();
  touch("touchstart", [[50, 60]]);
  await new Promise((r) => setTimeout(r, 700));
  touch("touchend", [[51, 60]]);
  assert.deepEqual(sent, ["mousemove", "mousedown 2", "mouseup"]);
});
