// page_test.mjs -- the page in Debian's chromium, headless, driven as a user
// drives it: files chosen through the file input, tables read, bytes hovered,
// buttons pressed. Every expected verdict, record, diff and dump comes from
// the native zemtool run on the same files; every expected offset from the
// format's documented layout, written out below. The test watches every
// request the page makes and fails on any.
//   node page_test.mjs PAGE.html ZEMTOOL FIXTURES-FOLDER OUTPUT-FOLDER [SEED-FOLDER...]
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync, copyFileSync,
  existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const [pagePath, zemtoolPath, fixtures, output, ...seedFolders] = process.argv.slice(2).map((p) => resolve(p));
if (!output) {
  console.error("usage: page_test.mjs PAGE.html ZEMTOOL FIXTURES-FOLDER OUTPUT-FOLDER [SEED-FOLDER...]");
  process.exit(2);
}
mkdirSync(output, { recursive: true });

// ---- the format's layout, as documented (docs/FORMAT.md) --------------------

const HEADER_FIELDS = [
  ["magic", 0], ["version", 4], ["totalSize", 8], ["entryCount", 12], ["reserved", 16], ["setCode1", 32],
  ["setCode2", 33], ["setName", 34], ["setValue1", 98], ["setValue2", 102], ["setValue3", 106],
  ["setValue4", 110], ["setWord1", 114], ["setWord2", 116], ["setWord3", 118], ["setWord4", 120],
  ["setWord5", 122], ["setWord6", 124], ["setWord7", 126], ["setWord8", 128], ["setWords", 130],
];
const ENTRY_FIELDS = [
  ["keyName1", 0x000], ["keyName2", 0x040], ["text1", 0x080], ["text2", 0x0A0],
  ...Array.from({ length: 22 }, (_, i) => ["word" + String(i + 1).padStart(2, "0"), 0x0C0 + 2 * i]),
  ["wordQuad", 0x0EC], ["dword1", 0x0F4], ["dword2", 0x0F8], ["extWord", 0x0FC], ["extByte1", 0x0FE],
  ["extByte2", 0x0FF], ["extByte3", 0x100], ["extWord1", 0x101], ["extWord2", 0x103], ["extWord3", 0x105],
  ["extWord4", 0x107], ["extWord5", 0x109], ["extDword1", 0x10B], ["extDword2", 0x10F], ["extWord6", 0x113],
  ["extBlock1", 0x115], ["extBlock2", 0x129], ["extText1", 0x147], ["extText2", 0x157], ["extWord7", 0x167],
];
const HEADER_SIZE = 150;
const ENTRY_SIZE = 361;

// ---- a small runner ---------------------------------------------------------

let failures = 0;
let passed = 0;
const results = [];
async function check(name, body) {
  try {
    await body();
    passed++;
    results.push("ok   " + name);
  } catch (error) {
    failures++;
    results.push("FAIL " + name + "\n     " + String(error && error.stack || error).split("\n").join("\n     "));
  }
  console.log(results[results.length - 1]);
}
function assert(condition, message) { if (!condition) throw new Error(message); }
function equal(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(what + ":\n  got      " + a.slice(0, 600) + "\n  expected " + e.slice(0, 600));
}

// The native zemtool, run in the folder of the files so that the names it
// prints are the names the page shows.
function zemtool(folder, args) {
  const run = spawnSync(zemtoolPath, args, { cwd: folder, encoding: "utf8", maxBuffer: 64 << 20 });
  if (run.error) throw run.error;
  return { status: run.status, out: run.stdout, err: run.stderr };
}

// ---- files ------------------------------------------------------------------

const work = mkdtempSync(join(tmpdir(), "zem-page-test-"));
const temporaryFolders = [work];
// However the run ends (a throw outside a check, a timeout), its folders go
// with it; puppeteer ends the browser it started on the same event.
process.on("exit", () => {
  for (const folder of temporaryFolders) rmSync(folder, { recursive: true, force: true });
});
const exampleFolder = join(work, "example");
mkdirSync(exampleFolder);
const examples = fileURLToPath(new URL("../../examples", import.meta.url));
for (const [json, zem] of [["sampad.json", "sampad.zem"], ["samped.json", "samped.zem"]]) {
  execFileSync(zemtoolPath, ["build", join(examples, json), "-o", join(exampleFolder, zem)]);
}
// The example's second version: one entry changed, one gone, one new.
const version2 = JSON.parse(readFileSync(join(examples, "sampad.json"), "utf8"));
version2.entries[0].text2 = "8.5 x 11 inches";
version2.entries[0].dword1 = 4242;
const removedEntry = version2.entries.splice(1, 1)[0];
version2.entries.push({ ...version2.entries[0], keyName1: "Postcard", keyName2: "PC", text1: "Postcard" });
writeFileSync(join(work, "sampad-v2.json"), JSON.stringify(version2));
execFileSync(zemtoolPath, ["build", join(work, "sampad-v2.json"), "-o", join(exampleFolder, "sampad-v2.zem")]);

// A folder of one test's own files, inside the run's work folder.
function workFolder(...parts) {
  const folder = join(work, ...parts);
  mkdirSync(folder, { recursive: true });
  return folder;
}

// ---- the browser ------------------------------------------------------------

const profile = mkdtempSync(join(tmpdir(), "zem-page-profile-"));
temporaryFolders.push(profile);
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
const browser = await puppeteer.launch({
  executablePath: process.env.ZEM_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args,
  // The flags above, as given: --headless itself rather than puppeteer's form of it.
  ignoreDefaultArgs: ["--headless=new"],
  defaultViewport: { width: 1400, height: 1000 },
});
const pageUrl = "file://" + pagePath;
const requests = [];
const pageErrors = [];
const violations = [];

async function openPage() {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const url = request.url();
    // The page itself, and the export's own blob, are no request to anywhere.
    if (url === pageUrl || url.startsWith("blob:")) return request.continue();
    requests.push(url);
    request.abort();
  });
  page.on("pageerror", (error) => pageErrors.push(String(error)));
  page.on("console", (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) violations.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      console.error("Refused to " + event.violatedDirective + ": " + event.blockedURI);
    });
  });
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: join(output, "downloads") });
  return page;
}

// Chooses files through the file input, as a user does, and waits until the
// page says it has shown them.
// Returns the two times the page gives: until its first screen is drawn, and
// until every byte map is complete.
async function choose(page, paths) {
  await page.$eval("body", (b) => {
    delete b.dataset.shownInMs;
    delete b.dataset.completeInMs;
  });
  const input = await page.$("#files");
  await input.uploadFile(...paths);
  await page.waitForFunction(() => document.body.dataset.shownInMs !== undefined &&
    document.body.dataset.completeInMs !== undefined, { timeout: 30000 });
  return page.$eval("body", (b) => ({ shown: Number(b.dataset.shownInMs), complete: Number(b.dataset.completeInMs),
    timings: b.dataset.timings }));
}

// A file's report, found by its name whatever characters the name holds.
async function report(page, name) {
  const found = await page.evaluateHandle((wanted) =>
    [...document.querySelectorAll("article.report")].find((r) => r.dataset.file === wanted) || null, name);
  return found.asElement();
}

async function tableRows(handle, selector) {
  return handle.$eval(selector, (table) => [...table.querySelectorAll("tbody tr")].map((row) =>
    [...row.children].map((cell) => cell.textContent)));
}
async function tableHead(handle, selector) {
  return handle.$eval(selector, (table) => [...table.querySelectorAll("thead th")].map((cell) => cell.textContent));
}
const cellText = (value) => (value === null || value === undefined ? "" : typeof value === "string" ? value
  : JSON.stringify(value));

// The page's verdict, as its DOM shows it.
async function verdictOf(page, name) {
  const r = await report(page, name);
  assert(r, "no report for " + name);
  return r.$eval(".verdict", (v) => ({
    verdict: v.dataset.verdict,
    reasons: [...v.querySelectorAll(".reason-text")].map((s) => s.textContent),
    text: v.querySelector(".check-text") ? v.querySelector(".check-text").textContent : "",
  }));
}

// The tables of one level, read after pressing its button.
async function levelTables(page, name, level) {
  const r = await report(page, name);
  const button = await r.$(`.level-tabs button[data-level="${level}"]`);
  await button.click();
  await r.waitForSelector(`.level-content[data-level="${level}"] table.entries[data-complete]`);
  return {
    set: await tableRows(r, "table.set-info"),
    head: await tableHead(r, "table.entries"),
    entries: await tableRows(r, "table.entries"),
  };
}

function expectedLevel(folder, name, level) {
  const shown = JSON.parse(zemtool(folder, ["show", "--json", "--level", String(level), name]).out);
  const columns = Object.keys(shown.entries[0]);
  return {
    set: Object.entries(shown.set).map(([k, v]) => [k, cellText(v)]),
    head: ["#", ...columns],
    entries: shown.entries.map((e, i) => [String(i), ...columns.map((c) => cellText(e[c]))]),
  };
}

// ---- the tests --------------------------------------------------------------

const page = await openPage();
const examplePaths = ["sampad.zem", "samped.zem", "sampad-v2.zem"].map((n) => join(exampleFolder, n));
await choose(page, examplePaths.slice(0, 2));

await check("the example pair: verdicts and the merge as zemtool check --json says", async () => {
  for (const name of ["sampad.zem", "samped.zem"]) {
    const expected = JSON.parse(zemtool(exampleFolder, ["check", "--json", name]).out);
    const shown = await verdictOf(page, name);
    equal(shown.verdict, expected.verdict, name + " verdict");
    equal(shown.reasons, expected.reasons, name + " reasons");
    equal(shown.text, zemtool(exampleFolder, ["check", "--verbose", name]).out, name + " check's words");
  }
  const expected = JSON.parse(zemtool(exampleFolder, ["check", "--json", "sampad.zem"]).out).companion;
  const base = await report(page, "sampad.zem");
  equal(await base.$eval(".companion", (c) => c.dataset.outcome), expected.outcome, "companion outcome");
  equal(await base.$eval(".companion-words", (c) => c.textContent), expected.words, "companion words");
  assert((await base.$eval(".merged-count", (c) => c.textContent)).includes(String(expected.merged)), "merged count");
  equal(await tableRows(base, "table.replacements"),
    expected.replacements.map((r) => [String(r.companionEntry), String(r.baseEntry), r.key, r.keyText]), "replacements");
  const companion = await report(page, "samped.zem");
  assert((await companion.$eval(".pairing", (p) => p.textContent)).includes("sampad.zem"), "the companion is paired");
});

await check("the example as a host sees it, at every level, equals the library's queries", async () => {
  const shown = JSON.parse(zemtool(exampleFolder, ["show", "--json", "sampad.zem"]).out);
  equal(shown.companion, "samped.zem", "zemtool show's companion");
  for (const level of [1, 2, 3]) {
    equal(await levelTables(page, "sampad.zem", level), expectedLevel(exampleFolder, "sampad.zem", level),
      "level " + level);
    // The companion that merges is named as laid over the base, as show names it.
    const r = await report(page, "sampad.zem");
    const said = await r.$eval(`.level-content[data-level="${level}"]`, (c) => c.textContent);
    assert(said.includes("Companion samped.zem laid over it."), "level " + level + " says: " + said.slice(0, 200));
  }
});

await check("the export equals zemtool dump's JSON, shown, and saved when asked", async () => {
  const r = await report(page, "sampad.zem");
  await (await r.$(".export-button")).click();
  const expected = zemtool(exampleFolder, ["dump", "sampad.zem"]).out;
  equal(await r.$eval(".export-text", (p) => p.textContent), expected, "exported text");
  const saved = join(output, "downloads", "sampad.json");
  await new Promise((done) => setTimeout(done, 300));
  assert(!existsSync(saved), "the export saved a file before it was asked to");
  await (await r.$(".export-save a")).click();
  for (let i = 0; i < 50 && !existsSync(saved); i++) await new Promise((done) => setTimeout(done, 100));
  equal(readFileSync(saved, "utf8"), expected, "saved file");
});

await check("the byte map's cells sit at the format's offsets, and name their fields", async () => {
  const r = await report(page, "sampad.zem");
  const cells = await r.$$eval(".map .cell[data-name]", (all) => all.map((c) => {
    const row = c.parentElement;
    let before = 0;
    for (const sibling of row.querySelectorAll(".cell")) {
      if (sibling === c) break;
      before += Number(sibling.dataset.size || 0);
    }
    return { name: c.dataset.name, offset: Number(c.dataset.offset), row: parseInt(row.firstChild.textContent, 16),
      column: before };
  }));
  const entries = JSON.parse(zemtool(exampleFolder, ["check", "--json", "sampad.zem"]).out).entries;
  const expected = [...HEADER_FIELDS];
  for (let k = 0; k < entries; k++) {
    for (const [name, offset] of ENTRY_FIELDS) expected.push([name, HEADER_SIZE + ENTRY_SIZE * k + offset]);
  }
  equal(cells.map((c) => [c.name, c.offset]), expected, "fields and offsets");
  for (const c of cells) {
    equal([c.row, c.column], [c.offset - (c.offset % 16), c.offset % 16], c.name + " at " + c.offset + ": row, column");
  }
});

await check("hovering a byte names its field; the arrow keys move from field to field", async () => {
  const r = await report(page, "sampad.zem");
  for (const [offset, name] of [[13, "entryCount"], [150 + 3, "keyName1"], [150 + 361 + 0x101, "extWord1"]]) {
    const row = offset - (offset % 16);
    const cell = await r.evaluateHandle((root, at) => [...root.querySelectorAll(".map .cell[data-field]")]
      .find((c) => at >= Number(c.dataset.offset) && at < Number(c.dataset.offset) + Number(c.dataset.size)),
    offset);
    assert(cell, "no cell holds byte " + offset + " (row " + row + ")");
    await cell.asElement().scrollIntoView();
    await cell.asElement().hover();
    equal(await r.$eval(".field-info", (i) => i.dataset.field), name, "field at byte " + offset);
  }
  // The map with the last field named, for people to look at.
  await (await r.$(".map-content")).screenshot({ path: join(output, "byte-map.png") });
  await r.$eval(".map", (m) => m.focus());
  await page.keyboard.press("Home");
  equal(await r.$eval(".field-info", (i) => i.dataset.field), "magic", "Home");
  await page.keyboard.press("ArrowRight");
  equal(await r.$eval(".field-info", (i) => i.dataset.field), "version", "ArrowRight");
  await page.keyboard.press("ArrowDown");
  // From version (byte 4), a line down is byte 20, inside reserved.
  equal(await r.$eval(".field-info", (i) => i.dataset.field), "reserved", "ArrowDown");
  // The level buttons and the export take the keyboard as well.
  await (await r.$('.level-tabs button[data-level="3"]')).focus();
  await page.keyboard.press("Enter");
  await r.waitForSelector('.level-content[data-level="3"]');
  await (await r.$('.level-tabs button[data-level="2"]')).focus();
  await page.keyboard.press("Space");
  await r.waitForSelector('.level-content[data-level="2"]');
});

// The table's rows, a cell that holds a list given as its items.
async function diffRows(handle) {
  return handle.$eval("#diff-result table.diff-entries", (table) => [...table.querySelectorAll("tbody tr")].map((row) =>
    [...row.children].map((cell) => cell.querySelector("li")
      ? [...cell.querySelectorAll("li")].map((item) => item.textContent) : cell.textContent)));
}

await check("two files compared as zemtool diff --json compares them: both entries' keys, a change a line", async () => {
  await choose(page, [examplePaths[2]]);
  const d2 = JSON.parse(zemtool(exampleFolder, ["diff", "--json", "sampad.zem", "sampad-v2.zem"]).out);
  assert(!d2.same && d2.removed.length === 1 && d2.added.length === 1, "the versions differ as made");
  equal(d2.removed[0].keyName1, removedEntry.keyName1, "zemtool's removed entry");
  // The example pair: the companion's A4 entry has the keyName2 "A4-R".
  const dPair = JSON.parse(zemtool(exampleFolder, ["diff", "--json", "sampad.zem", "samped.zem"]).out);
  assert(dPair.changed.some((c) => c.keyName2 !== c.newKeyName2), "a changed entry of the pair changes a key");
  for (const [a, b, d] of [["sampad.zem", "sampad-v2.zem", d2], ["sampad.zem", "samped.zem", dPair]]) {
    await page.select("#diff-a", a);
    await page.select("#diff-b", b);
    await page.click("#diff-run");
    const keys = (one, two) => cellText(one) + " / " + cellText(two);
    const expected = [
      ...d.changed.map((c) => ["changed", String(c.entry), keys(c.keyName1, c.keyName2), String(c.newEntry),
        keys(c.newKeyName1, c.newKeyName2), c.fields.map((f) => f.field + ": " + cellText(f.old) + " → " + cellText(f.new))]),
      ...d.removed.map((e) => ["removed", String(e.entry), keys(e.keyName1, e.keyName2), "", "", ""]),
      ...d.added.map((e) => ["added", "", "", String(e.entry), keys(e.keyName1, e.keyName2), ""]),
    ];
    equal(await diffRows(page), expected, a + " and " + b + ": entries matched by their keys");
    equal(await page.$eval("#diff-result .diff-text", (p) => p.textContent), zemtool(exampleFolder, ["diff", a, b]).out,
      a + " and " + b + ": the text as zemtool diff prints it");
    equal(await page.$eval("#diff-result", (r) => r.dataset.same), "false", "same");
    const header = d.header.map((c) => [c.field, cellText(c.old), cellText(c.new)]);
    if (header.length) equal(await tableRows(page, "#diff-result table.diff-header"), header, "header changes");
  }
});

await check("the golden fixture's fields at every level equal the library's queries", async () => {
  const folder = fixtures;
  await choose(page, [join(folder, "golden.zem")]);
  for (const level of [1, 2, 3]) {
    equal(await levelTables(page, "golden.zem", level), expectedLevel(folder, "golden.zem", level), "level " + level);
  }
  const header = await tableRows(await report(page, "golden.zem"), "table.header-fields");
  equal(header.map((row) => [row[0], Number(row[1])]), HEADER_FIELDS, "the header table's fields and offsets");
});

await check("every damaged file gives the verdict and reasons of zemtool check --json", async () => {
  const folder = join(fixtures, "damaged");
  const names = readdirSync(folder).sort();
  await choose(page, names.map((n) => join(folder, n)));
  for (const name of names) {
    const expected = JSON.parse(zemtool(folder, ["check", "--json", name]).out);
    const shown = await verdictOf(page, name);
    equal([shown.verdict, shown.reasons], [expected.verdict, expected.reasons], name);
    if (expected.verdict === "refused") {
      const r = await report(page, name);
      const marked = await r.$$eval(".map .cell.failing, .map .mark", (m) => m.length);
      assert(marked > 0, name + ": the failing bytes are marked");
    }
  }
});

await check("bytes past totalSize are shown as such, full strings are flagged", async () => {
  const folder = join(fixtures, "damaged");
  const r = await report(page, "ExtraBytesAfterTotalSize.zem");
  const after = await r.$$eval(".map .cell.k-after", (all) => all.map((c) => Number(c.dataset.offset)));
  equal(after[0], HEADER_SIZE + 2 * ENTRY_SIZE, "the first byte after the entries");
  void folder;
  await choose(page, [join(fixtures, "golden.zem")]);
  const golden = await report(page, "golden.zem");
  const full = await golden.$$eval(".map .cell.fills[data-name]", (all) => all.map((c) => [c.dataset.name,
    Number(c.dataset.offset)]));
  // The golden file's second entry fills keyName1 and text1; its first fills extText1.
  equal(full, [["extText1", HEADER_SIZE + 0x147], ["keyName1", HEADER_SIZE + ENTRY_SIZE],
    ["text1", HEADER_SIZE + ENTRY_SIZE + 0x080]], "strings that fill their field");
});

await check("text from a file is shown as text, never as markup", async () => {
  await choose(page, [join(fixtures, "markup.zem")]);
  const r = await report(page, "markup.zem");
  equal(await r.$$eval("img, script, b, i", (all) => all.length), 0, "elements made from a file's text");
  const text = await r.$eval(".host-content", (c) => c.textContent);
  assert(text.includes("<img src=x onerror=alert(1)>"), "the key shown literally");
});

await check("hostile files neither hang nor break the page", async () => {
  const files = readdirSync(join(fixtures, "hostile")).map((n) => join(fixtures, "hostile", n));
  // The fuzzers may run beside this test and merge their corpora: a file listed
  // a moment ago may be gone, and is left out then.
  const gone = (error) => {
    if (error.code !== "ENOENT") throw error;
    return false;
  };
  const isFile = (p) => {
    try {
      return statSync(p).isFile();
    } catch (error) {
      return gone(error);
    }
  };
  for (const folder of seedFolders) {
    if (!existsSync(folder)) continue;
    // A sample of the fuzz seeds and of what the fuzzers found, every target.
    const found = readdirSync(folder, { recursive: true }).map((n) => join(folder, String(n)))
      .filter(isFile).sort();
    const step = Math.max(1, Math.floor(found.length / 60));
    for (let i = 0; i < found.length; i += step) files.push(found[i]);
  }
  // The browser takes file names as they are; copies with plain names.
  const plain = join(work, "hostile");
  mkdirSync(plain, { recursive: true });
  const names = files.flatMap((p, i) => {
    const name = "h" + i + "-" + basename(p).replace(/[^A-Za-z0-9._-]/g, "_").slice(0, 40);
    try {
      copyFileSync(p, join(plain, name));
    } catch (error) {
      return gone(error) ? [name] : [];
    }
    return [name];
  });
  for (let i = 0; i < names.length; i += 16) {
    await page.click("#clear");
    await choose(page, names.slice(i, i + 16).map((n) => join(plain, n)));
    const shown = await page.$$eval("article.report", (all) => all.length);
    assert(shown >= Math.min(16, names.length - i), "every file got a report");
    const stopped = await page.$$eval("article.report .problem", (all) => all.map((p) => p.textContent)
      .filter((t) => t.includes("the core stopped")));
    equal(stopped, [], "files that stopped the core");
    for (const name of names.slice(i, i + 16)) {
      const expected = JSON.parse(zemtool(plain, ["check", "--json", name]).out);
      const shown = await verdictOf(page, name);
      equal([shown.verdict, shown.reasons], [expected.verdict, expected.reasons], name);
    }
  }
  results.push("     (" + names.length + " hostile files shown)");
});

await check("exporting a file without the magic or shorter than the header shows dump's refusal, saves nothing",
  async () => {
    const folder = workFolder("no-export");
    const bytes = readFileSync(join(exampleFolder, "sampad.zem"));
    const noMagic = Buffer.from(bytes);
    noMagic[3] = "X".charCodeAt(0);
    writeFileSync(join(folder, "nomagic.zem"), noMagic);
    writeFileSync(join(folder, "short.zem"), bytes.subarray(0, 100));
    await page.click("#clear");
    await choose(page, ["nomagic.zem", "short.zem"].map((n) => join(folder, n)));
    for (const name of ["nomagic.zem", "short.zem"]) {
      const dumped = zemtool(folder, ["dump", name]);
      assert(dumped.status !== 0, "zemtool dump " + name + " exits " + dumped.status);
      const r = await report(page, name);
      await (await r.$(".export-button")).click();
      const shown = await r.$eval(".export-text", (p) => ({ text: p.textContent, status: p.dataset.status }));
      equal(shown.status, String(dumped.status), name + ": the status");
      assert(dumped.err.includes(shown.text.trim().replace(/^zemtool: /, "").slice(0, 40)),
        name + ": the page says " + shown.text + ", zemtool dump says " + dumped.err);
      await new Promise((done) => setTimeout(done, 300));
      assert(!existsSync(join(output, "downloads", name.replace(/\.zem$/, ".json"))), name + ": a file was saved");
    }
  });

await check("comparing a file the library refuses with a good one shows the warning beside the differences",
  async () => {
    const folder = workFolder("refused-compare");
    const bytes = readFileSync(join(exampleFolder, "sampad.zem"));
    const refused = Buffer.from(bytes);
    refused.writeUInt32LE(0, 12);  // entryCount 0: the magic stays, the library refuses it
    writeFileSync(join(folder, "good.zem"), bytes);
    writeFileSync(join(folder, "refused.zem"), refused);
    const expected = zemtool(folder, ["diff", "good.zem", "refused.zem"]);
    equal(expected.status, 1, "zemtool diff's status");
    await page.click("#clear");
    await choose(page, ["good.zem", "refused.zem"].map((n) => join(folder, n)));
    await page.select("#diff-a", "good.zem");
    await page.select("#diff-b", "refused.zem");
    await page.click("#diff-run");
    const problems = await page.$$eval("#diff-result p.problem", (all) => all.map((p) => p.textContent));
    const warning = expected.err.trim().replace(/^zemtool: refused\.zem: /, "");
    assert(problems.some((p) => p.includes(warning)), "the page warns: " + JSON.stringify(problems) +
      ", zemtool: " + expected.err);
    equal(await page.$eval("#diff-result .diff-summary", (p) => p.textContent), "The two differ.", "the summary");
  });

await check("a file longer than any data file is called so, as zemtool check calls it", async () => {
  const folder = workFolder("longer");
  const bytes = readFileSync(join(exampleFolder, "sampad.zem"));
  writeFileSync(join(folder, "longer.zem"), Buffer.concat([bytes, Buffer.alloc(92567 + 100 - bytes.length)]));
  const expected = zemtool(folder, ["check", "longer.zem"]);
  assert(expected.out.includes("the file is longer than any data file"), "zemtool check says: " + expected.out);
  await page.click("#clear");
  await choose(page, [join(folder, "longer.zem")]);
  const shown = await verdictOf(page, "longer.zem");
  assert(shown.text.includes("the file is longer than any data file"), "the page says: " + shown.text);
  equal(shown.verdict, JSON.parse(zemtool(folder, ["check", "--json", "longer.zem"]).out).verdict, "the verdict");
});

// ---- names, pairs and what the page says of them -----------------------------

// A data set built by the native zemtool from the example's JSON, changed by `edit`.
function buildFrom(example, folder, name, edit = () => {}) {
  const json = JSON.parse(readFileSync(join(examples, example), "utf8"));
  edit(json);
  const source = join(work, "source-" + Math.random().toString(36).slice(2) + ".json");
  writeFileSync(source, JSON.stringify(json));
  mkdirSync(folder, { recursive: true });
  execFileSync(zemtoolPath, ["build", "--force", source, "-o", join(folder, name)], { stdio: "pipe" });
  return join(folder, name);
}

// A name or string as docs/zemtool.md says every message shows it: bytes that
// are no UTF-8 and control characters (C0, DEL, C1, U+2028-2029, the
// bidirectional U+202A-202E and U+2066-2069) escaped, \n \t \r by their letters.
function displayed(text) {
  const letters = { "\n": "\\n", "\t": "\\t", "\r": "\\r" };
  return Array.from(text, (c) => {
    const code = c.codePointAt(0);
    if (letters[c]) return letters[c];
    if (code < 0x20 || code === 0x7f) return "\\x" + code.toString(16).padStart(2, "0");
    if ((code >= 0x80 && code <= 0x9f) || code === 0x2028 || code === 0x2029 || (code >= 0x202a && code <= 0x202e) ||
        (code >= 0x2066 && code <= 0x2069)) return "\\u{" + code.toString(16).padStart(4, "0") + "}";
    return c;
  }).join("");
}
const RAW_CONTROLS = /[\u0000-\u0008\u000b-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]/u;

await check("a companion's report says what check of its base says of it", async () => {
  const cases = [
    ["merges", (c) => c],
    ["of another data set", (c) => { c.setCode1 = 9; return c; }],
    ["damaged", null],
    ["a merge above 256 entries", "many"],
  ];
  for (const [what, change] of cases) {
    const folder = join(work, "pairs", what.replace(/\W+/g, "-"));
    let base;
    if (change === "many") {
      base = buildFrom("sampad.json", folder, "setad.zem", (j) => {
        const template = j.entries[0];
        j.entries = Array.from({ length: 256 }, (_, i) => ({ ...template, keyName1: "K" + i, keyName2: "B" + i }));
      });
      buildFrom("samped.json", folder, "seted.zem");
    } else {
      base = buildFrom("sampad.json", folder, "setad.zem");
      const companion = buildFrom("samped.json", folder, "seted.zem", change || ((c) => c));
      if (change === null) {
        const bytes = readFileSync(companion);
        bytes.writeUInt32LE(0, 12);  // entryCount 0: the library refuses the companion
        writeFileSync(companion, bytes);
      }
    }
    const expected = JSON.parse(zemtool(folder, ["check", "--json", "setad.zem"]).out).companion;
    await page.click("#clear");
    await choose(page, [base, join(folder, "seted.zem")]);
    const r = await report(page, "seted.zem");
    const pairing = await r.$eval(".pairing", (p) => ({ text: p.textContent, outcome: p.dataset.outcome }));
    equal(pairing.outcome, expected.outcome, what + ": the outcome");
    assert(pairing.text.includes(expected.words), what + ": the pairing says " + pairing.text + ", check says " +
      expected.words);
    assert(pairing.text.includes("does not lay it over") === (expected.outcome !== "merges"),
      what + ": the pairing says " + pairing.text);
  }
});

await check("names and strings holding bidirectional controls or line breaks are shown escaped everywhere", async () => {
  const folder = join(work, "bidi");
  const baseName = "evil\u202ead.zem";
  const companionName = "evil\u202eed.zem";
  const lineName = "line\nbreak.zem";
  buildFrom("sampad.json", folder, baseName, (j) => { j.entries[0].keyName1 = "abc\u202efdp.exe"; });
  buildFrom("samped.json", folder, companionName);
  buildFrom("sampad.json", folder, lineName, (j) => { j.setName = "set\u2066name"; });
  await page.click("#clear");
  await choose(page, [baseName, companionName, lineName].map((n) => join(folder, n)));
  // Every text the page shows, the compare choices among them, and its title words.
  const texts = await page.evaluate(() => {
    const all = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) all.push(walker.currentNode.textContent);
    for (const element of document.querySelectorAll("[aria-label], [title]")) {
      all.push(element.getAttribute("aria-label") || "", element.getAttribute("title") || "");
    }
    return all;
  });
  const raw = texts.filter((t) => RAW_CONTROLS.test(t.replace(/\n/g, "")) || /\S\n\S*\.zem/.test(t));
  equal(raw, [], "texts that show a control raw");
  for (const name of [baseName, companionName, lineName]) {
    const r = await report(page, name);
    equal(await r.$eval(".file-name", (h) => h.textContent), displayed(name), "the heading of " + displayed(name));
    equal(displayed(name), JSON.parse(zemtool(folder, ["check", "--json", name]).out).file, "zemtool names it so too");
  }
  // The companion's name holds U+202E, and its report names its base.
  const companion = await report(page, companionName);
  const pairing = await companion.$eval(".pairing", (p) => p.textContent);
  assert(pairing.includes("The companion of " + displayed(baseName)), "the companion's pairing: " + pairing);
  const levels = await levelTables(page, baseName, 1);
  assert(levels.entries.some((row) => row.includes(displayed("abc\u202efdp.exe"))), "the key escaped in level 1");
  const options = await page.$$eval("#diff-a option", (all) => all.map((o) => o.textContent));
  equal(options, [baseName, companionName, lineName].map(displayed), "the compare choices");
});

await check("a name too long for the library in UTF-8 is refused for its length, with what Windows would do", async () => {
  const name = "é".repeat(130) + "ad.zem";
  // The reason for any path of those 266 bytes, from zemtool check of one on disk.
  const folder = join(work, "long-name");
  const onDisk = "x".repeat(200) + "/" + "y".repeat(59) + "ad.zem";
  mkdirSync(join(folder, "x".repeat(200)), { recursive: true });
  copyFileSync(join(exampleFolder, "sampad.zem"), join(folder, onDisk));
  const expected = JSON.parse(zemtool(folder, ["check", "--json", onDisk]).out);
  equal(expected.reasons, ["the library cannot open this path: it is 266 characters, longer than the library takes (259)"],
    "zemtool check's reason");
  await page.click("#clear");
  const bytes = [...readFileSync(join(exampleFolder, "sampad.zem"))];
  // Linux cannot hold such a name; a drop hands it over as a browser would.
  await page.evaluate((fileName, content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], fileName));
    document.querySelector("#drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }, name, bytes);
  await page.waitForSelector(`article.report[data-file="${name}"] .verdict[data-verdict]`);
  const shown = await verdictOf(page, name);
  equal([shown.verdict, shown.reasons], [expected.verdict, expected.reasons], "the page's verdict");
  const note = await (await report(page, name)).$eval(".name-note", (p) => p.textContent);
  assert(note.includes("code page is 1252") && note.includes("136 bytes"), "the note says: " + note);
  const said = await page.$eval("#status", (s) => s.textContent);
  assert(!said.includes("no more files"), "the status says: " + said);
});

// ---- the byte map as a data inspector -----------------------------------------

await check("the inspector reads a field every way, goes to an offset and finds text and bytes", async () => {
  await page.click("#clear");
  await choose(page, [join(exampleFolder, "sampad.zem")]);
  const r = await report(page, "sampad.zem");
  const panel = () => r.$eval(".field-info", (info) => Object.fromEntries([...info.querySelectorAll("dt")]
    .map((term) => [term.textContent, term.nextElementSibling.textContent])));
  // Types into one of the map's controls, as a user does, and presses Enter.
  const submit = async (control, text) => {
    const input = await r.$(`.map-tools input[id$="${control}"]`);
    await input.click({ clickCount: 3 });
    await input.type(text);
    await page.keyboard.press("Enter");
  };
  const goTo = async (text) => {
    await submit("goToOffset", text);
    return panel();
  };
  const find = async (text) => {
    await submit("findBytes", text);
    return [await panel(), await r.$eval(".map-tools-said", (s) => s.textContent)];
  };
  const json = JSON.parse(readFileSync(join(examples, "sampad.json"), "utf8"));
  // setValue1: a 32-bit number at 98; extWord1 of entry 1 at 150 + 361 + 0x101.
  const value = json.setValue1;
  let info = await goTo("98");
  equal([info.Field, info.Unsigned, info.Signed, info.Hex], ["setValue1", String(value), String(value),
    "0x" + value.toString(16).padStart(8, "0")], "setValue1 read as numbers");
  const swapped = Buffer.alloc(4);
  swapped.writeUInt32LE(value);
  assert(info["Other byte order"].startsWith(String(swapped.readUInt32BE())), "the other byte order: " + info["Other byte order"]);
  info = await goTo("0x" + (150 + 361 + 0x101).toString(16));
  equal(info.Field, "extWord1", "go to 0x" + (150 + 361 + 0x101).toString(16));
  assert(info.Offset.includes("entry + 0x101"), "the offset inside the entry: " + info.Offset);
  // Where a host finds it, as zem.h lays its records out.
  equal(info["In host records"], "ZEM_ENTRY_3 + 0x09b", "extWord1 in the host's records");
  info = await goTo(String(150 + 0xF4));
  equal([info.Field, info["In host records"]], ["dword1", "ZEM_ENTRY_1 + 0x0f4, ZEM_ENTRY_2 + 0x092, ZEM_ENTRY_3 + 0x08e"],
    "dword1 in the host's records");
  info = await goTo(String(150));
  equal([info.Field, info.Length], ["keyName1", json.entries[0].keyName1.length + " units of 31"], "a string's length");
  let said;
  [info, said] = await find(json.entries[1].keyName1);
  equal(info.Field, "keyName1", "found " + json.entries[1].keyName1);
  assert(said.includes("wide text at byte " + (150 + 361)), "find says: " + said);
  [info, said] = await find("0x5a 45 4d 46");
  equal(info.Field, "magic", "found the magic's bytes");
  assert(said.includes("bytes at byte 0"), "find says: " + said);
  equal(await goTo("999999").then(() => r.$eval(".map-tools-said", (s) => s.textContent)),
    "The file has " + readFileSync(join(exampleFolder, "sampad.zem")).length + " bytes: offsets 0 to " +
    (readFileSync(join(exampleFolder, "sampad.zem")).length - 1) + ".", "an offset past the end");
  // The text column reads the first key as text; the ruler counts 00 to 0F.
  const firstKeyRow = 150 - (150 % 16);
  const rowText = await r.$$eval(".map .map-row", (rows, at) => rows.find((row) =>
    parseInt(row.firstChild.textContent, 16) === at).querySelector(".text").textContent, firstKeyRow);
  assert(rowText.replace(/ /g, "").includes(json.entries[0].keyName1.slice(0, 5)), "the text column: " + rowText);
  equal(await r.$eval(".map .ruler .columns", (c) => c.textContent.split(" ")),
    Array.from({ length: 16 }, (_, i) => i.toString(16).toUpperCase().padStart(2, "0")), "the ruler");
});

await check("a refusal shows its byte, and the code a host gets", async () => {
  const folder = join(fixtures, "damaged");
  await page.click("#clear");
  await choose(page, [join(folder, "Count257WhateverTotalSize.zem")]);
  const r = await report(page, "Count257WhateverTotalSize.zem");
  await (await r.$(".show-refused")).click();
  equal(await r.$eval(".field-info", (i) => i.dataset.field), "entryCount", "the refused field");
  assert((await r.$eval(".host-code", (c) => c.textContent)).includes("error 6"), "the host's code");
});

await check("an overview links every file; one file can be removed and the rest stay, paired anew", async () => {
  const names = readdirSync(join(fixtures, "damaged")).sort().slice(0, 28);
  await page.click("#clear");
  const timing = await choose(page, [...names.map((n) => join(fixtures, "damaged", n)), ...examplePaths.slice(0, 2)]);
  results.push("     30 files: first screen " + timing.shown.toFixed(0) + " ms, every byte mapped in " +
    timing.complete.toFixed(0) + " ms");
  const links = await page.$$eval(".overview a", (all) => all.map((a) => [a.textContent, a.getAttribute("href")]));
  equal(links.map((l) => l[0]), [...names, "sampad.zem", "samped.zem"], "the overview's files");
  for (const [name, href] of links) {
    equal(await page.$eval(href, (r) => r.dataset.file), name, "the link of " + name);
  }
  // The last file is a few keys away: Tab reaches its link before long.
  await page.$eval("#files", (input) => input.focus());
  let presses = 0;
  while (presses < 60 && !(await page.evaluate(() => document.activeElement.getAttribute("href") === "#" +
    document.querySelector('article.report[data-file="samped.zem"]').id))) {
    await page.keyboard.press("Tab");
    presses++;
  }
  assert(presses < 60, "Tab never reached the last file's link");
  results.push("     the last of 30 files' link: " + presses + " presses of Tab");
  const overview = await page.$eval('.overview li[data-file="sampad.zem"]', (i) => i.textContent);
  assert(overview.includes("accepted") && overview.includes("samped.zem laid over it"), "the overview says " + overview);
  await (await (await report(page, "samped.zem")).$(".remove-button")).click();
  const left = await page.$$eval("article.report", (all) => all.map((r) => r.dataset.file));
  equal(left, [...names, "sampad.zem"], "the files left");
  const again = await page.$eval('.overview li[data-file="sampad.zem"]', (i) => i.textContent);
  assert(!again.includes("laid over it"), "with its companion gone, the overview says " + again);
});

// ---- layout and accessibility ---------------------------------------------------

const axeSource = readFileSync(fileURLToPath(new URL("./node_modules/axe-core/axe.min.js", import.meta.url)), "utf8");
await check("no sideways scrolling and no accessibility violation at 1,280 and 390 px", async () => {
  const sets = [
    ["the example pair", examplePaths.slice(0, 2)],
    ["damaged files", readdirSync(join(fixtures, "damaged")).sort().map((n) => join(fixtures, "damaged", n))],
    ["256 entries", [join(fixtures, "damaged", "MostEntries256.zem")]],
  ];
  for (const width of [1280, 390]) {
    await page.setViewport({ width, height: 900, isMobile: width < 500, hasTouch: width < 500 });
    for (const [what, paths] of sets) {
      await page.click("#clear");
      await choose(page, paths);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth);
      assert(wide <= width, what + " at " + width + " px: the page is " + wide + " px wide");
      await page.evaluate(axeSource);
      const found = await page.evaluate(async () => (await axe.run(document, { resultTypes: ["violations"] }))
        .violations.map((v) => v.id + " (" + v.impact + "): " + v.nodes.length + " × " +
          v.nodes[0].target.join(" ")));
      equal(found, [], what + " at " + width + " px: axe-core's violations");
    }
    // A map row's 16 bytes are on screen, and a tapped byte's panel is in sight.
    const r = await report(page, "MostEntries256.zem");
    // ... inside the map's own box, which never scrolls sideways.
    const row = await r.$eval(".map", (grid) => {
      const cells = grid.querySelector(".block .map-row:nth-child(3)").querySelectorAll(".cell");
      const box = grid.getBoundingClientRect();
      return { left: box.left, right: box.left + grid.clientLeft + grid.clientWidth,
        lastCell: cells[cells.length - 1].getBoundingClientRect().right, scroll: grid.scrollWidth - grid.clientWidth };
    });
    assert(row.left >= 0 && row.lastCell <= row.right && row.right <= width && row.scroll === 0,
      "at " + width + " px a map row spans " + JSON.stringify(row));
    const cell = await r.$(".map .cell[data-name=\"keyName1\"]");
    await cell.scrollIntoView();
    await cell.tap();
    const panel = await r.$eval(".field-info", (info) => {
      const box = info.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, height: innerHeight, field: info.dataset.field };
    });
    equal(panel.field, "keyName1", "the tapped field at " + width + " px");
    assert(panel.top >= 0 && panel.top < panel.height, "at " + width + " px the field panel is at " + JSON.stringify(panel));
    await page.screenshot({ path: join(output, "page-" + width + ".png") });
  }
  await page.setViewport({ width: 1400, height: 1000 });
});

await check("a file of 256 entries (the benchmark figure, not a limit)", async () => {
  const big = join(fixtures, "damaged", "MostEntries256.zem");
  const runs = [];
  for (let i = 0; i < 7; i++) runs.push(await choose(page, [big]));
  const median = (key) => runs.map((r) => r[key]).sort((a, b) => a - b)[3];
  const line = "256 entries: first screen drawn in " + median("shown").toFixed(1) + " ms, every byte mapped in " +
    median("complete").toFixed(1) + " ms (medians of 7; steps of the last: " + runs[6].timings + ")";
  writeFileSync(join(output, "benchmark.txt"), line + "\n");
  results.push("     " + line);
});

await check("the page made no request, broke no policy and threw nothing", async () => {
  equal(requests, [], "requests");
  equal(violations, [], "policy violations");
  equal(pageErrors, [], "errors");
  const size = statSync(pagePath).size;
  results.push("     page size " + size + " bytes");
  assert(size < 1024 * 1024, "the page is under 1 MB");
});

await browser.close();
writeFileSync(join(output, "results.txt"), results.join("\n") + "\n");
console.log(`page tests: ${passed} passed, ${failures} failed (screenshot: ${join(output, "byte-map.png")})`);
process.exit(failures === 0 ? 0 : 1);
