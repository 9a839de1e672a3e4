// The reader's sound output (the page's side of audio_device_web.cpp): an AudioWorklet
// where the browser has one (it needs no threads and no special headers), else a
// ScriptProcessorNode. Both take blocks of frames from the reader's mixer through
// Module._VorkAudioFill. Browsers start sound only after a key or a touch: the output is
// resumed at the first one.
import workletSource from "./audio-output.worklet";

const BLOCK = 1024;   // frames per block asked of the mixer
const AHEAD = 4096;   // frames kept queued (about 0.09 s at 44.1 kHz)

export function readerAudio(Module, soundWanted) {
  let context = null;
  let node = null;
  const block = (frames) => {
    const at = Module._VorkAudioFill(frames);
    return at ? Module.HEAPF32.subarray(at / 4, at / 4 + frames * 2) : null;
  };
  const resumeOnGesture = () => {
    for (const type of ["keydown", "pointerdown", "touchend"])
      document.addEventListener(type, resume, { capture: true, once: true });
  };
  function resume() {
    if (context && soundWanted() && context.state === "suspended") context.resume().catch(() => {});
  }
  async function startWorklet() {
    const url = URL.createObjectURL(new Blob([workletSource], { type: "text/javascript" }));
    try {
      await context.audioWorklet.addModule(url);
    } finally {
      URL.revokeObjectURL(url);
    }
    if (!context) return;
    node = new AudioWorkletNode(context, "vork-output", {
      numberOfInputs: 0, outputChannelCount: [2], processorOptions: { block: BLOCK, ahead: AHEAD } });
    node.port.onmessage = () => {
      const frames = block(BLOCK);
      if (!frames) return;
      const copy = frames.slice();
      node.port.postMessage(copy, [copy.buffer]);
    };
    node.connect(context.destination);
  }
  function startScriptProcessor(frames) {
    node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = (e) => {
      const out = e.outputBuffer, n = out.length;
      const data = block(n);
      const left = out.getChannelData(0), right = out.getChannelData(1);
      for (let i = 0; i < n; i++) {
        left[i] = data ? data[2 * i] : 0;
        right[i] = data ? data[2 * i + 1] : 0;
      }
    };
    node.connect(context.destination);
  }
  return {
    open(rate, frames) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || context) return 0;
      try {
        context = new Context({ sampleRate: rate, latencyHint: "playback" });
      } catch (err) {
        return 0;
      }
      if (context.audioWorklet && window.AudioWorkletNode) {
        startWorklet().catch((err) => {
          console.info(`Vork: the sound plays through the older ScriptProcessorNode (${err.message || err}).`);
          if (context) startScriptProcessor(frames);
        });
      } else {
        startScriptProcessor(frames);
      }
      if (!soundWanted()) context.suspend().catch(() => {});
      resumeOnGesture();
      return 1;
    },
    resume,
    close() {
      if (!context) return;
      if (node) node.disconnect();
      context.close().catch(() => {});
      context = node = null;
    },
    // The page's sound switch: quiet at once, and back.
    setWanted(on) {
      if (context) (on ? context.resume() : context.suspend()).catch(() => {});
    },
  };
}
