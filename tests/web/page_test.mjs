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

function report(page, name) { return page.$(`article.report[data-file="${name}"]`); }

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

await check("the export equals zemtool dump's JSON, shown and saved", async () => {
  const r = await report(page, "sampad.zem");
  await (await r.$(".export-button")).click();
  const expected = zemtool(exampleFolder, ["dump", "sampad.zem"]).out;
  equal(await r.$eval(".export-text", (p) => p.textContent), expected, "exported text");
  const saved = join(output, "downloads", "sampad.json");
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

await check("the example's two versions compared as zemtool diff --json compares them", async () => {
  await choose(page, [examplePaths[2]]);
  await page.select("#diff-a", "sampad.zem");
  await page.select("#diff-b", "sampad-v2.zem");
  await page.click("#diff-run");
  const d = JSON.parse(zemtool(exampleFolder, ["diff", "--json", "sampad.zem", "sampad-v2.zem"]).out);
  assert(!d.same && d.removed.length === 1 && d.added.length === 1, "the versions differ as made");
  equal(d.removed[0].keyName1, removedEntry.keyName1, "zemtool's removed entry");
  const keys = (e) => cellText(e.keyName1) + " / " + cellText(e.keyName2);
  const expected = [
    ...d.changed.map((c) => ["changed", String(c.entry), keys(c), String(c.newEntry), keys(c),
      c.fields.map((f) => f.field + ": " + cellText(f.old) + " → " + cellText(f.new)).join("\n")]),
    ...d.removed.map((e) => ["removed", String(e.entry), keys(e), "", "", ""]),
    ...d.added.map((e) => ["added", "", "", String(e.entry), keys(e), ""]),
  ];
  equal(await tableRows(page, "#diff-result table.diff-entries"), expected, "entries matched by their keys");
  equal(await page.$eval("#diff-result", (r) => r.dataset.same), "false", "same");
  const header = d.header.map((c) => [c.field, cellText(c.old), cellText(c.new)]);
  if (header.length) equal(await tableRows(page, "#diff-result table.diff-header"), header, "header changes");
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
    const folder = join(work, "no-export");
    mkdirSync(folder, { recursive: true });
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
    const folder = join(work, "refused-compare");
    mkdirSync(folder, { recursive: true });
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
  const folder = join(work, "longer");
  mkdirSync(folder, { recursive: true });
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
