// assemble_page.mjs -- puts the page together: the template, its style, the
// core's module script (the wasm inside it) and the page's script, in one
// HTML file. The Content-Security-Policy allows that one script and that one
// style by their hashes, WebAssembly compilation, and nothing else: no request
// of any kind.
//   node assemble_page.mjs SOURCE-FOLDER MODULE.js VERSION OUTPUT.html
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync, renameSync } from "node:fs";
import { join } from "node:path";

const [sourceFolder, modulePath, version, output] = process.argv.slice(2);
if (!output) {
  console.error("usage: assemble_page.mjs SOURCE-FOLDER MODULE.js VERSION OUTPUT.html");
  process.exit(2);
}
const read = (path) => readFileSync(path, "utf8");
const template = read(join(sourceFolder, "page.html"));
const style = read(join(sourceFolder, "page.css"));
// The module's wasm goes in as base64, handed to the module by the page's
// script (wasmBinary), so that nothing is ever fetched.
const wasm = readFileSync(modulePath.replace(/\.js$/, ".wasm")).toString("base64");
const script = "const ZEM_CORE_WASM = \"" + wasm + "\";\n" + read(modulePath) + "\n" +
  read(join(sourceFolder, "page.js"));

// Inside a script element, "</script" would end it early; "<!--" changes how
// the rest is read. Neither may stand in what is embedded.
for (const [name, text] of [["script", script], ["style", style]]) {
  if (/<\/(script|style)|<!--/i.test(text)) {
    console.error(`assemble_page: the ${name} holds text that would end its element`);
    process.exit(1);
  }
}
const hash = (text) => "'sha256-" + createHash("sha256").update(text, "utf8").digest("base64") + "'";
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "connect-src 'none'",
  "img-src 'none'",
  "font-src 'none'",
  "media-src 'none'",
  "object-src 'none'",
  "frame-src 'none'",
  "worker-src 'none'",
  "manifest-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

const parts = { "@CSP@": policy, "@STYLE@": style, "@SCRIPT@": script, "@VERSION@": version };
const page = template.replace(/@(CSP|STYLE|SCRIPT|VERSION)@/g, (placeholder) => parts[placeholder]);
writeFileSync(output + ".part", page);
renameSync(output + ".part", output);
