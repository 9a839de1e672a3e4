// The reader by touch: a tap is a click, a swipe across the picture turns the page (the
// arrow keys), and a long press or a two-finger tap is the right click (back, in an
// article). The touches are kept from SDL, which would make every one of them a click.
import { clickAt, pressKey } from "./reader-input.js";

const SWIPE_MIN = 40;       // CSS pixels a finger travels for a swipe
const TAP_SLOP = 12;        // and at most for a tap or a long press
const LONG_PRESS_MS = 550;

export function readByTouch(stage, canvas, reading, onTouch) {
  let gesture = null;
  const end = () => {
    if (gesture) clearTimeout(gesture.timer);
    gesture = null;
  };
  const moved = (t) => Math.hypot(t.clientX - gesture.x, t.clientY - gesture.y);
  const handle = (e) => {
    if (e.target !== canvas || !reading()) return;
    e.stopPropagation();
    if (e.cancelable) e.preventDefault();
    onTouch();
    if (e.type === "touchstart") {
      if (!gesture) {
        const t = e.changedTouches[0];
        gesture = { x: t.clientX, y: t.clientY, fingers: 1, travel: 0, done: false, timer: 0 };
        gesture.timer = setTimeout(() => {
          if (gesture && gesture.fingers === 1 && gesture.travel <= TAP_SLOP) {
            gesture.done = true;
            clickAt(canvas, gesture.x, gesture.y, 2);
          }
        }, LONG_PRESS_MS);
      } else {
        gesture.fingers = Math.max(gesture.fingers, e.touches.length);
      }
    } else if (e.type === "touchmove" && gesture) {
      for (const t of e.touches) gesture.travel = Math.max(gesture.travel, moved(t));
    } else if (e.type === "touchend" && gesture) {
      if (e.touches.length > 0) return;  // the gesture ends with its last finger
      const t = e.changedTouches[0];
      const dx = t.clientX - gesture.x, dy = t.clientY - gesture.y;
      const travel = Math.max(gesture.travel, Math.hypot(dx, dy));
      if (gesture.done) {
        // the long press has clicked already
      } else if (gesture.fingers >= 2) {
        if (travel <= TAP_SLOP * 2) clickAt(canvas, gesture.x, gesture.y, 2);
      } else if (Math.abs(dx) >= SWIPE_MIN && Math.abs(dx) > 1.5 * Math.abs(dy)) {
        // The finger pulls the next page in from the right, as on paper.
        pressKey(canvas, dx < 0 ? "ArrowRight" : "ArrowLeft");
      } else if (travel <= TAP_SLOP) {
        clickAt(canvas, gesture.x, gesture.y, 0);
      }
      end();
    } else if (e.type === "touchcancel") {
      end();
    }
  };
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"])
    stage.addEventListener(type, handle, { capture: true, passive: false });
}
