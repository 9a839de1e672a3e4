// Keys and clicks handed to the reader as if they came from the keyboard and the mouse:
// SDL listens for DOM events on the canvas (mouse), the document (mouse up) and the window
// (keys), and reads a key by its code and its legacy keyCode.
const KEY_CODES = { Escape: 27, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Enter: 13 };

function keyEvent(type, code) {
  const event = new KeyboardEvent(type, { key: code, code, bubbles: true, cancelable: true });
  // keyCode cannot be given to the constructor.
  Object.defineProperty(event, "keyCode", { value: KEY_CODES[code] });
  Object.defineProperty(event, "which", { value: KEY_CODES[code] });
  return event;
}

export function pressKey(canvas, code) {
  canvas.dispatchEvent(keyEvent("keydown", code));
  canvas.dispatchEvent(keyEvent("keyup", code));
}

// A click of button 0 (left) or 2 (right) at the page point x, y on the canvas.
export function clickAt(canvas, x, y, button) {
  const at = { clientX: x, clientY: y, bubbles: true, cancelable: true, view: window };
  canvas.dispatchEvent(new MouseEvent("mousemove", at));
  canvas.dispatchEvent(new MouseEvent("mousedown", { ...at, button, buttons: button === 2 ? 2 : 1 }));
  canvas.dispatchEvent(new MouseEvent("mouseup", { ...at, button, buttons: 0 }));
}
