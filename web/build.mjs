// Writes the page's part of the reader bundle: vork-page.js (src/main.js with the
// libraries it imports, bundled by esbuild), the style sheet and index.html.
//   node web/build.mjs OUT_DIR
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "esbuild";

const here = path.dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error("usage: node web/build.mjs OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
await build({
  entryPoints: [path.join(here, "src/main.js")],
  outfile: path.join(out, "vork-page.js"),
  bundle: true,
  format: "iife",
  target: ["chrome100", "firefox100", "safari15"],
  minify: true,
  legalComments: "inline",
  // The audio worklet's module goes in as text and is handed to the browser as a blob.
  loader: { ".worklet": "text" },
  logLevel: "warning",
});
for (const f of ["index.html", "vork-page.css", "vork-sw.js"]) fs.copyFileSync(path.join(here, f), path.join(out, f));
