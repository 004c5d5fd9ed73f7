// page.js -- the viewer's behaviour. Every judgement it shows comes from the
// C++ core and zemtool's parts, run as WebAssembly (ZemModule, web/page_api.cpp):
// the verdicts, the merge, the records a host receives, the diff and the dump. This script
// only hands files to the core and lays the answers out; text from a file is
// only ever set as text, never as markup.
"use strict";

(() => {
  const BYTES_PER_ROW = 16;
  const ROWS_PER_BLOCK = 32;
  const EAGER_BLOCKS = 2;       // what a screen shows of a map
  const BACKGROUND_BLOCKS = 8;
  const EAGER_ROWS = 32;        // of a table, the rest come when drawn
  const KIND_WORDS = {
    magic: "magic bytes", number: "number", numbers: "array of 16-bit numbers", block: "opaque block",
    wide: "wide string (UTF-16)", narrow: "narrow string", after: "bytes after the entries",
  };

  const files = new Map();  // name -> Uint8Array, in the order they came
  const fullSizes = new Map();  // name -> the file's whole size
  // Where the time of the last showing went, by step (body's data-timings).
  const timings = {};
  function timed(step, work) {
    const started = performance.now();
    try {
      return work();
    } finally {
      timings[step] = (timings[step] || 0) + performance.now() - started;
    }
  }
  let core = null;
  let levels = [];  // the entry levels the library offers, from the core
  // Work that can wait until the first screen is drawn (the later blocks of
  // a byte map, the later rows of a table), done a piece at a time in file
  // order; when none is left, the body's data-complete-in-ms says how long the
  // whole showing took.
  const later = [];
  let showingStarted = 0;
  let showing = 0;  // which showing the queued work belongs to
  let laterScheduled = false;
  function whenDrawn(work) {
    later.push([showing, work]);
    if (!laterScheduled) {
      laterScheduled = true;
      requestAnimationFrame(() => setTimeout(workLater, 0));
    }
  }
  function workLater() {
    laterScheduled = false;
    const until = performance.now() + 12;
    while (later.length && performance.now() < until) {
      const [mine, work] = later.shift();
      if (mine === showing) work();
    }
    if (later.length) {
      laterScheduled = true;
      setTimeout(workLater, 0);
    } else if (document.body.dataset.completeInMs === undefined) {
      document.body.dataset.completeInMs = (performance.now() - showingStarted).toFixed(1);
    }
  }
  let coreFailure = null;
  let restarting = null;  // the one restart under way after a failure

  const $ = (selector, root = document) => root.querySelector(selector);
  const status = $("#status");

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // ---- the core -------------------------------------------------------------

  async function startCore() {
    // The wasm comes from this page itself (ZEM_CORE_WASM, base64), never from a
    // request: the policy forbids every request, data: URLs included.
    const wasm = Uint8Array.from(atob(ZEM_CORE_WASM), (c) => c.charCodeAt(0));
    core = await ZemModule({ wasmBinary: wasm, print() {}, printErr() {} });
    coreFailure = null;
    levels = JSON.parse(core.UTF8ToString(core._zem_page_entry_levels()));
    for (const [name, bytes] of files) storeInCore(name, bytes);
  }

  function utf8(text) { return new TextEncoder().encode(text); }

  function withBytes(bytes, use) {
    const pointer = core._malloc(Math.max(bytes.length, 1));
    try {
      core.HEAPU8.set(bytes, pointer);
      return use(pointer);
    } finally {
      core._free(pointer);
    }
  }

  function withString(text, use) {
    const encoded = utf8(text);
    const bytes = new Uint8Array(encoded.length + 1);
    bytes.set(encoded);
    return withBytes(bytes, use);
  }

  function storeInCore(name, bytes) {
    return withString(name, (namePointer) =>
      withBytes(bytes, (bytesPointer) => core._zem_page_store(namePointer, bytesPointer, bytes.length)));
  }

  // One question to zemtool's parts inside the core: the call's status, its
  // result and the second text it gives beside it.
  function ask(call, names, ...numbers) {
    const run = (pointers) => {
      if (pointers.length < names.length) {
        return withString(names[pointers.length], (pointer) => run([...pointers, pointer]));
      }
      return core[call](...pointers, ...numbers);
    };
    const status = run([]);
    return {
      status,
      out: core.UTF8ToString(core._zem_page_output()),
      second: core.UTF8ToString(core._zem_page_second()),
    };
  }

  // A name or a string from a file as zemtool shows it, escaped by the core
  // (control, bidirectional and line-breaking characters); printable ASCII is
  // never escaped, so it needs no call. Should the core have stopped, every
  // other character is escaped here, which shows more escapes, never fewer.
  const PLAIN = /^[\x20-\x7e]*$/;
  function shown(text) {
    text = String(text);
    if (PLAIN.test(text)) return text;
    try {
      if (coreFailure) throw coreFailure;
      return withString(text, (pointer) => core.UTF8ToString(core._zem_page_display(pointer)));
    } catch {
      return text.replace(/[^\x20-\x7e]/gu, (c) => "\\u{" + c.codePointAt(0).toString(16) + "}");
    }
  }

  // The companion the library's open looks for beside a name, or null.
  function companionName(name) {
    const result = ask("_zem_page_companion_name", [name]);
    return result.status ? result.out : null;
  }

  function byteMap(name) {
    const result = ask("_zem_page_byte_map", [name]);
    return result.status ? JSON.parse(result.out) : null;
  }

  // Runs work with the core; a core that stopped (a trap, no memory) is
  // started again for the next file, and the failure is reported, not thrown.
  function guarded(what, work) {
    try {
      if (coreFailure) throw coreFailure;
      return work();
    } catch (error) {
      coreFailure = error;
      // Every call until the new core is ready fails too: one restart serves them all.
      restarting ??= startCore().catch(() => {}).finally(() => { restarting = null; });
      throw new Error(what + ": the core stopped (" + String(error && error.message || error) + ")");
    }
  }

  // ---- files in -------------------------------------------------------------

  async function addFiles(list) {
    const chosen = Array.from(list);
    if (chosen.length === 0) return;
    // Of a file longer than any data file, only what the library reads (and a
    // byte more, which says that it goes on) is read at all.
    const kept = core._zem_page_bytes_kept();
    const read = await Promise.all(chosen.map(async (file) => [file.name,
      new Uint8Array(await file.slice(0, kept).arrayBuffer()), file.size]));
    for (const [name, , size] of read) fullSizes.set(name, size);
    const started = performance.now();
    showingStarted = started;
    showing++;
    delete document.body.dataset.completeInMs;
    later.length = 0;
    for (const [name, bytes] of read) {
      files.delete(name);
      files.set(name, bytes);
    }
    const notKept = [];
    try {
      guarded("storing the files", () => {
        core._zem_page_forget();
        for (const [name, bytes] of files) {
          if (!storeInCore(name, bytes)) {
            notKept.push(name);
            files.delete(name);
          }
        }
      });
    } catch (error) {
      status.textContent = error.message;
      return;
    }
    for (const step of Object.keys(timings)) delete timings[step];
    timed("reports", renderAll);
    // Until the browser has laid the page out and drawn it.
    await new Promise((drawn) => requestAnimationFrame(() => {
      timings["until the frame"] = performance.now() - started;
      setTimeout(drawn, 0);
    }));
    const milliseconds = performance.now() - started;
    document.body.dataset.timings = JSON.stringify(timings);
    if (!laterScheduled) workLater();
    document.body.dataset.shownInMs = milliseconds.toFixed(1);
    status.textContent = files.size + (files.size === 1 ? " file" : " files") + " shown in " +
      milliseconds.toFixed(0) + " ms." + (notKept.length ? " Not kept, as the page holds no more files at once " +
      "(forget some first): " + notKept.map(shown).join(", ") + "." : "");
  }

  // ---- reports --------------------------------------------------------------

  function renderAll() {
    const reports = $("#reports");
    reports.replaceChildren();
    const checks = new Map();
    for (const name of files.keys()) {
      try {
        checks.set(name, guarded(name, () => timed("check", () => checkRecord(name))));
      } catch (error) {
        checks.set(name, { failure: error.message });
      }
    }
    // Pairs as the library's open makes them: a base file names its companion,
    // and check of the base says what becomes of it.
    const pairs = new Map();  // companion's name -> { base, companion (check's record of it) }
    for (const [name, check] of checks) {
      const companion = check.record && check.record.companion;
      if (!companion) continue;
      try {
        const path = guarded(name, () => companionName(name));
        if (path !== null && files.has(path)) pairs.set(path, { base: name, companion });
      } catch {
        // The core stopped: no pairing to show; the reports say why.
      }
    }
    if (files.size) reports.append(renderOverview(checks, pairs));
    for (const name of files.keys()) {
      const report = renderReport(name, checks.get(name), pairs.get(name));
      timed("insert", () => reports.append(report));
    }
    renderCompareChoices();
  }

  // As zemtool check --verbose (and --json) judges it.
  function checkRecord(name) {
    const checked = ask("_zem_page_check", [name]);
    return { name, record: JSON.parse(checked.out), text: checked.second };
  }

  // Each report's place in the page, for the overview's links.
  const reportIds = new Map();
  function reportId(name) {
    if (!reportIds.has(name)) reportIds.set(name, "report-" + (reportIds.size + 1));
    return reportIds.get(name);
  }

  // What check of its base says of a companion: laid over it, or why not.
  function pairingWords(pair) {
    const base = shown(pair.base);
    if (pair.companion.outcome === "merges") {
      return "The companion of " + base + ": the library lays it over that file (" + pair.companion.words + ").";
    }
    return "The companion of " + base + ": the library does not lay it over that file, as check of it says: " +
      pair.companion.words + ".";
  }

  // The chosen files at a glance, each a link to its report: the verdict, the
  // entries and the pairing, so that none is more than a few keys away.
  function renderOverview(checks, pairs) {
    const nav = element("nav", "overview");
    nav.setAttribute("aria-label", "Files shown");
    nav.append(element("h2", "", "Files shown"));
    const list = element("ul", "overview-list");
    for (const [name, check] of checks) {
      const item = element("li");
      item.dataset.file = name;
      const link = element("a", "", shown(name));
      link.href = "#" + reportId(name);
      const record = check.record;
      let words = check.failure ? "the core stopped" : record.verdict;
      if (record && record.verdict === "accepted") {
        words += ", " + record.entries + (record.entries === 1 ? " entry" : " entries");
      }
      if (record && record.companion && record.companion.outcome === "merges") {
        words += "; " + shown(record.companion.path) + " laid over it";
      }
      if (pairs.has(name)) words += "; the companion of " + shown(pairs.get(name).base);
      item.append(link, document.createTextNode(": " + words));
      list.append(item);
    }
    nav.append(list);
    return nav;
  }

  function renderReport(name, check, pair) {
    const report = $("#report-template").content.firstElementChild.cloneNode(true);
    report.dataset.file = name;
    report.id = reportId(name);
    $(".file-name", report).textContent = shown(name);
    const pairing = $(".pairing", report);
    if (pair) {
      pairing.textContent = pairingWords(pair);
      pairing.dataset.outcome = pair.companion.outcome;
    } else {
      pairing.remove();
    }
    $(".remove-button", report).addEventListener("click", () => removeFile(name));
    if (check.failure) {
      $(".verdict", report).append(element("p", "problem", check.failure));
      return report;
    }
    renderVerdict($(".verdict", report), check);
    renderCompanion($(".companion", report), check.record);
    const accepted = check.record && check.record.verdict === "accepted";
    if (accepted) timed("host view", () => renderHostView($(".host-content", report), name));
    else $(".host-view", report).remove();
    let map = null;
    try {
      map = guarded(name, () => timed("byte map (core)", () => byteMap(name)));
    } catch (error) {
      $(".map-content", report).append(element("p", "problem", error.message));
    }
    if (map) {
      timed("header table", () => renderHeaderTable($(".header-content", report), map));
      timed("byte map (page)", () => renderByteMap($(".map-content", report), map, name));
    }
    const button = $(".export-button", report);
    button.addEventListener("click", () => exportDump(report, name));
    return report;
  }

  function renderVerdict(container, check) {
    const record = check.record;
    if (!record) {
      container.append(element("p", "problem", "zemtool check said nothing"));
      return;
    }
    container.dataset.verdict = record.verdict;
    const first = element("p", record.verdict === "accepted" ? "accepted" : "refused");
    first.append(element("span", "verdict-word", record.verdict));
    if (record.verdict === "accepted") {
      first.append(document.createTextNode(", " + record.entries + (record.entries === 1 ? " entry" : " entries")));
    }
    container.append(first);
    const reasons = element("ul", "reasons");
    record.reasons.forEach((reason, index) => {
      const item = element("li", "reason");
      if (index > 0) item.append(document.createTextNode("the library's first failed test: "));
      item.append(element("span", "reason-text", reason));
      reasons.append(item);
    });
    if (record.reasons.length) container.append(reasons);
    // check's own words repeat the verdict: they are there to copy, folded.
    const words = element("details", "check-words");
    words.append(element("summary", "", "As zemtool check --verbose says it"), element("pre", "check-text", check.text));
    container.append(words);
    // A name too long in UTF-8 may fit a host whose characters take a byte each.
    let note = "";
    try {
      note = guarded(check.name, () => ask("_zem_page_name_note", [check.name]).out);
    } catch {
      // The core stopped: the note is all that is lost.
    }
    if (note) container.append(element("p", "name-note", note));
  }

  function renderCompanion(container, record) {
    const companion = record && record.companion;
    if (!companion) {
      container.remove();
      return;
    }
    container.dataset.outcome = companion.outcome;
    container.append(element("h3", "", "Companion " + (companion.path ? shown(companion.path) : "(none)")));
    container.append(element("p", "companion-words", companion.words));
    if (companion.merged !== null) {
      container.append(element("p", "merged-count", "Merged image: " + companion.merged +
        (companion.merged === 1 ? " entry" : " entries") + ", the companion's first."));
    }
    if (companion.replacements.length) {
      const rows = companion.replacements.map((r) => [r.companionEntry, r.baseEntry, r.key, r.keyText]);
      container.append(table(["companion entry", "replaces base entry", "equal key", "key text"], rows,
        "replacements", "Which companion entries replace which base entries"));
    }
  }

  // A table in a group of its own that scrolls sideways when it is wider
  // than the page, and takes the focus so that the keyboard can scroll it.
  // A cell holds text, or a node made by the page.
  function table(columns, rows, className, caption) {
    const node = element("table", className);
    if (caption) node.append(element("caption", "", caption));
    const head = element("tr");
    for (const column of columns) head.append(element("th", "", column));
    const thead = element("thead");
    thead.append(head);
    node.append(thead);
    const body = element("tbody");
    const addRows = (from, to) => {
      for (const row of rows.slice(from, to)) {
        const line = element("tr");
        for (const value of row) {
          const cell = element("td");
          if (value instanceof Node) cell.append(value);
          else cell.textContent = cellText(value);
          line.append(cell);
        }
        body.append(line);
      }
    };
    addRows(0, EAGER_ROWS);
    for (let from = EAGER_ROWS; from < rows.length; from += EAGER_ROWS) whenDrawn(() => addRows(from, from + EAGER_ROWS));
    const complete = () => { node.dataset.complete = "true"; };
    if (rows.length > EAGER_ROWS) whenDrawn(complete);
    else complete();
    node.append(body);
    const wrapper = element("div", "scroll");
    wrapper.tabIndex = 0;
    wrapper.setAttribute("role", "group");
    wrapper.setAttribute("aria-label", caption || columns.join(", "));
    wrapper.append(node);
    return wrapper;
  }

  // A value of zemtool's JSON as a cell shows it: strings as zemtool shows them.
  function cellText(value) {
    if (value === null || value === undefined) return "";
    if (typeof value === "string") return shown(value);
    return JSON.stringify(value);
  }

  // The set information and the entries at one level, as the library's
  // queries return them (zemtool show, through the table).
  function renderHostView(container, name) {
    const tabs = element("div", "level-tabs");
    tabs.setAttribute("role", "group");
    tabs.setAttribute("aria-label", "Entry level");
    const content = element("div", "level-content");
    const show = (level) => {
      for (const button of tabs.children) button.setAttribute("aria-pressed", String(button.dataset.level === String(level)));
      content.replaceChildren();
      let result;
      try {
        result = guarded(name, () => ask("_zem_page_show", [name], level));
      } catch (error) {
        content.append(element("p", "problem", error.message));
        return;
      }
      if (result.status !== 0) {
        content.append(element("p", "problem", result.out));
        return;
      }
      const document = JSON.parse(result.out);
      content.dataset.level = String(level);
      if (document.companion) {
        content.append(element("p", "", "Companion " + shown(document.companion) + " laid over it."));
      }
      const set = Object.entries(document.set);
      content.append(table(["field", "value"], set, "set-info", "Set information (level 1)"));
      const columns = document.entries.length ? Object.keys(document.entries[0]) : [];
      const rows = document.entries.map((entry, index) => [index, ...columns.map((c) => entry[c])]);
      content.append(table(["#", ...columns], rows, "entries level-" + level,
        "Entries at level " + level + ": " + document.entries.length));
    };
    for (const level of levels) {
      const button = element("button", "", "Level " + level);
      button.type = "button";
      button.dataset.level = String(level);
      button.addEventListener("click", () => show(level));
      tabs.append(button);
    }
    container.append(tabs, content);
    show(2);
  }

  function renderHeaderTable(container, map) {
    const rows = mapFields(map).filter((f) => f.record === "header")
      .map((f, i) => [f.name, f.offset, f.size, f.cut ? "(cut off by the end of the file)" : map.headerValues[i]]);
    container.append(table(["field", "offset", "size", "value"], rows, "header-fields"));
  }

  // ---- the byte map ---------------------------------------------------------

  function hex(value, width) { return value.toString(16).padStart(width, "0"); }

  function fieldValue(name, offset) {
    const result = ask("_zem_page_field_value", [name], offset);
    return result.status ? result.out : "";
  }

  // Every field of the file, in file order, from the core's layouts and records.
  function mapFields(map) {
    if (map.fieldList) return map.fieldList;
    const fills = new Set(map.fills);
    const fields = [];
    for (const record of map.records) {
      if (record.layout === null) {
        fields.push({ offset: record.offset, size: record.size, record: record.name, name: record.name,
          kind: "after", cut: false, fills: false });
        continue;
      }
      for (const [name, offset, size, kind] of map.layouts[record.layout]) {
        if (offset >= record.size) break;
        const at = record.offset + offset;
        fields.push({ offset: at, size: Math.min(size, record.size - offset), record: record.name, name, kind,
          cut: offset + size > record.size, fills: fills.has(at) });
      }
    }
    map.fieldList = fields;
    return fields;
  }

  const escapes = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };
  const escaped = (text) => String(text).replace(/[&<>"']/g, (c) => escapes[c]);
  const HEX_PAIRS = Array.from({ length: 256 }, (_, b) => hex(b, 2) + " ");
  // A byte in the map's text column: printable ASCII as itself (escaped for
  // markup), anything else a dot.
  const TEXT_CHARS = Array.from({ length: 256 }, (_, b) => (b >= 0x20 && b < 0x7f ? escaped(String.fromCharCode(b)) : "."));

  function renderByteMap(container, map, name) {
    const bytes = files.get(name).subarray(0, map.size);
    const fields = mapFields(map);
    const failing = new Map();  // field index (-1: past the end) -> failures
    for (const failure of map.failures) {
      const index = fields.findIndex((f) => failure.offset >= f.offset && failure.offset < f.offset + f.size);
      if (!failing.has(index)) failing.set(index, []);
      failing.get(index).push(failure);
    }

    const legend = element("ul", "legend");
    const legendItem = (classes, sample, words) => {
      const item = element("li");
      item.append(element("span", "cell " + classes, sample), document.createTextNode(" " + words));
      legend.append(item);
    };
    for (const kind of ["magic", "number", "numbers", "wide", "narrow", "block", "after"]) {
      legendItem("k-" + kind, kind === "wide" || kind === "narrow" ? "ab" : "00", KIND_WORDS[kind]);
    }
    legendItem("k-wide fills", "ab", "a string that fills its field (!)");
    legendItem("k-number failing", "00", "where the library refuses the file (✘)");

    const layout = element("div", "map-layout");
    const grid = element("div", "map");
    grid.tabIndex = 0;
    grid.setAttribute("role", "listbox");
    grid.setAttribute("aria-label", "Byte map of " + shown(name) + ": arrow keys move from field to field");
    const info = element("div", "field-info");
    info.setAttribute("aria-live", "polite");
    const mapId = "map-" + Math.random().toString(36).slice(2);

    // Rows of 16 bytes; a field's bytes on one row make one cell, and beside
    // them the bytes as text. The markup holds only hex digits, numbers, the
    // format's field names and printable ASCII of the file, all escaped.
    const rowLabels = new Map();
    fields.forEach((f, i) => {
      if (i === 0 || fields[i - 1].record !== f.record) rowLabels.set(f.offset - (f.offset % BYTES_PER_ROW), f.record);
    });
    const end = bytes.length;
    let fieldIndex = 0;
    // One block of 32 lines as markup; blocks are made in file order.
    const blockMarkup = (blockStart) => {
      const html = [];
      const blockEnd = Math.min(blockStart + ROWS_PER_BLOCK * BYTES_PER_ROW, end);
      for (let rowStart = blockStart; rowStart < blockEnd; rowStart += BYTES_PER_ROW) {
        html.push('<div class="map-row"><span class="at">', hex(rowStart, 5), "</span>");
        const rowEnd = Math.min(rowStart + BYTES_PER_ROW, end);
        const marks = [];
        let chars = "";
        for (let at = rowStart; at < rowEnd;) {
          while (fieldIndex < fields.length && fields[fieldIndex].offset + fields[fieldIndex].size <= at) fieldIndex++;
          const f = fields[fieldIndex];
          const stop = Math.min(rowEnd, f.offset + f.size);
          let text = "";
          for (let b = at; b < stop; b++) text += HEX_PAIRS[bytes[b]];
          // The bytes as text: a wide string's units read as characters, each
          // on its first byte; any other byte as itself or a dot.
          if (f.kind === "wide") {
            for (let b = at; b < stop; b++) {
              const second = (b - f.offset) % 2 === 1;
              const ascii = second ? bytes[b] === 0 && TEXT_CHARS[bytes[b - 1]] !== "." : bytes[b + 1] === 0;
              chars += second ? (ascii ? " " : ".") : ascii ? TEXT_CHARS[bytes[b]] : ".";
            }
          } else {
            for (let b = at; b < stop; b++) chars += TEXT_CHARS[bytes[b]];
          }
          const first = at === f.offset;
          let classes = "cell w" + (stop - at) + " k-" + f.kind + (f.record === "header" ? " r-header" : "");
          if (!first) classes += " cont";
          if (f.fills) classes += " fills";
          if (failing.has(fieldIndex)) classes += " failing";
          html.push('<span class="', classes, '" data-field="', fieldIndex, '" data-offset="', at, '" data-size="',
            stop - at, '"');
          if (first) html.push(' id="', mapId, "-", fieldIndex, '" role="option" data-name="', escaped(f.name), '"');
          html.push(">", text, "</span>");
          if (first && f.fills) marks.push("! " + f.name + " fills its field");
          if (first && failing.has(fieldIndex)) marks.push("✘ refused here: " + f.name);
          at = stop;
        }
        html.push('<span class="text" aria-hidden="true">', chars, "</span>");
        const label = rowLabels.get(rowStart);
        if (label) html.push('<span class="label">', escaped(label), "</span>");
        for (const mark of marks) html.push('<span class="mark">', escaped(mark), "</span>");
        html.push("</div>");
      }
      return html.join("");
    };
    // The first blocks at once, the rest in the background, a few at a time,
    // so that the start of a large file shows without waiting for its end.
    const ruler = element("div", "map-row ruler");
    ruler.setAttribute("aria-hidden", "true");
    ruler.append(element("span", "at", ""),
      element("span", "columns", Array.from({ length: BYTES_PER_ROW }, (_, i) => hex(i, 2).toUpperCase()).join(" ")));
    grid.append(ruler);
    const blocks = [];
    for (let blockStart = 0; blockStart < end; blockStart += ROWS_PER_BLOCK * BYTES_PER_ROW) {
      const block = element("div", "block");
      blocks.push([block, blockStart]);
      grid.append(block);
    }
    const fill = (count) => {
      for (const [block, blockStart] of blocks.splice(0, count)) block.innerHTML = blockMarkup(blockStart);
    };
    fill(EAGER_BLOCKS);
    const pastTheEnd = () => {
      for (const failure of failing.get(-1) || []) {
        grid.append(element("div", "mark", "✘ the file ends at byte " + end + ": " + failure.reason));
      }
      grid.dataset.complete = "true";
    };
    for (let i = 0; i < blocks.length; i += BACKGROUND_BLOCKS) whenDrawn(() => fill(BACKGROUND_BLOCKS));
    whenDrawn(pastTheEnd);

    // Where each record starts, for offsets inside it.
    const recordStarts = new Map(map.records.filter((r) => r.layout !== null).map((r) => [r.name, r.offset]));
    // A number's bytes read every way an inspector reads them, and a string's
    // length in its units up to the terminating zero.
    const readings = (f) => {
      if (f.cut) return [];
      const view = new DataView(bytes.buffer, bytes.byteOffset + f.offset, f.size);
      if (f.kind === "number" && [1, 2, 4].includes(f.size)) {
        const get = (little, signed) => {
          if (f.size === 1) return signed ? view.getInt8(0) : view.getUint8(0);
          if (f.size === 2) return signed ? view.getInt16(0, little) : view.getUint16(0, little);
          return signed ? view.getInt32(0, little) : view.getUint32(0, little);
        };
        const read = [["Unsigned", String(get(true, false))], ["Signed", String(get(true, true))],
          ["Hex", "0x" + hex(get(true, false), 2 * f.size)]];
        if (f.size > 1) read.push(["Other byte order", String(get(false, false)) + " (0x" + hex(get(false, false), 2 * f.size) + ")"]);
        return read;
      }
      if (f.kind === "wide" || f.kind === "narrow") {
        const unit = f.kind === "wide" ? 2 : 1;
        let units = 0;
        while ((units + 1) * unit <= f.size && (unit === 1 ? view.getUint8(units) : view.getUint16(units * 2, true)) !== 0) units++;
        const room = f.size / unit;
        return [["Length", units === room ? "no terminating zero within the field's " + room + " units"
          : units + (units === 1 ? " unit" : " units") + " of " + (room - 1)]];
      }
      return [];
    };

    let current = -1;
    const cellsOf = (index) => grid.querySelectorAll('[data-field="' + index + '"]');
    const describe = (index) => {
      const f = fields[index];
      if (!f) return;
      if (current >= 0) for (const cell of cellsOf(current)) cell.classList.remove("current");
      current = index;
      for (const cell of cellsOf(index)) cell.classList.add("current");
      grid.setAttribute("aria-activedescendant", mapId + "-" + index);
      const list = element("dl");
      info.replaceChildren(list);
      const add = (term, value) => list.append(element("dt", "", term), element("dd", "", value));
      add("Field", f.name);
      info.dataset.field = f.name;
      add("Where", f.record);
      const recordStart = recordStarts.get(f.record);
      add("Offset", f.offset + " (0x" + hex(f.offset, 4) + ")" + (recordStart === undefined ? ""
        : "; " + f.record.replace(/ \d+$/, "") + " + 0x" + hex(f.offset - recordStart, 3)));
      // Where a host finds it: the records of each level that hold it.
      const layout = f.record === "header" ? "header" : f.kind === "after" ? null : "entry";
      const places = layout && map.hostRecords[layout][f.name];
      add("In host records", places ? places.map(([record, at]) => record + " + 0x" + hex(at, 3)).join(", ")
        : "none: no level's record holds it");
      add("Size", f.size + (f.size === 1 ? " byte" : " bytes") + (f.cut ? ", cut off by the end of the file" : ""));
      add("Kind", KIND_WORDS[f.kind]);
      for (const [term, value] of readings(f)) add(term, value);
      if (!f.cut) {
        let value = "";
        try {
          value = guarded(name, () => fieldValue(name, f.offset));
        } catch (error) {
          value = error.message;
        }
        if (value) add("Value", value);
      }
      if (f.fills) add("Note", "fills its field: every host sees one unit fewer");
      for (const failure of failing.get(index) || []) add("Refused here", failure.reason);
    };
    // Only a pointer that moves names what it is over: the map scrolling under
    // a still pointer (as the arrow keys scroll it) leaves the keys' choice.
    let pointer = null;
    grid.addEventListener("mousemove", (event) => {
      if (pointer && pointer[0] === event.clientX && pointer[1] === event.clientY) return;
      pointer = [event.clientX, event.clientY];
      const cell = event.target.closest(".cell[data-field]");
      if (cell && Number(cell.dataset.field) !== current) describe(Number(cell.dataset.field));
    });
    grid.addEventListener("click", (event) => {
      const cell = event.target.closest(".cell[data-field]");
      if (cell) describe(Number(cell.dataset.field));
    });
    grid.addEventListener("focus", () => {
      if (current < 0) describe(failing.size ? Math.max(0, [...failing.keys()][0]) : 0);
    });
    const fieldAt = (offset) => fields.findIndex((f) => offset >= f.offset && offset < f.offset + f.size);
    // Names a field and brings it into sight, making any markup not made yet.
    const reveal = (index) => {
      if (blocks.length) fill(blocks.length);
      describe(index);
      const cell = document.getElementById(mapId + "-" + index);
      if (cell) cell.scrollIntoView({ block: "nearest" });
    };
    grid.addEventListener("keydown", (event) => {
      const at = current < 0 ? 0 : fields[current].offset;
      let next = null;
      if (event.key === "ArrowRight") next = Math.min(fields.length - 1, current + 1);
      else if (event.key === "ArrowLeft") next = Math.max(0, current - 1);
      else if (event.key === "ArrowDown") next = fieldAt(Math.min(end - 1, at + BYTES_PER_ROW));
      else if (event.key === "ArrowUp") next = fieldAt(Math.max(0, at - BYTES_PER_ROW));
      else if (event.key === "Home") next = 0;
      else if (event.key === "End") next = fields.length - 1;
      if (next === null || next < 0) return;
      event.preventDefault();
      reveal(next);
    });
    info.append(element("p", "hint", "Point at a byte, or focus the map and use the arrow keys."));
    layout.append(grid, info);
    const whole = fullSizes.get(name);
    const longer = whole > map.size ? " (of " + whole + "; the library reads no more)" : "";
    const summary = element("p", "map-summary", map.size + " bytes" + longer + "; " + (map.accepted
      ? "the library accepts them." : "the library refuses them: " + map.failures[0].reason + ". "));
    if (!map.accepted) {
      const refusal = map.failures[0];
      if (refusal.offset < end) {
        const button = element("button", "show-refused", "Show byte " + refusal.offset);
        button.type = "button";
        button.addEventListener("click", () => {
          reveal(fieldAt(refusal.offset));
          grid.focus({ preventScroll: true });
        });
        summary.append(button);
      }
      summary.append(element("span", "host-code",
        " A host's open of it fails with error 6 (ZEM_ERROR_INVALID_HANDLE: not a valid data file)."));
    }
    container.append(summary, mapTools(end, bytes, fieldAt, reveal, mapId), legend, layout);
  }

  // Go to an offset, and find a text or bytes: each found field is named and
  // brought into sight; a search goes on from the field after the last one
  // found and wraps around at the end.
  function mapTools(end, bytes, fieldAt, reveal, mapId) {
    const tools = element("div", "map-tools");
    const said = element("span", "map-tools-said");
    said.setAttribute("role", "status");
    const control = (labelText, action, buttonText) => {
      const form = element("form");
      const id = mapId + "-" + action.name;
      const label = element("label", "", labelText);
      label.htmlFor = id;
      const input = element("input");
      input.id = id;
      input.type = "text";
      input.autocomplete = "off";
      const button = element("button", "", buttonText);
      button.type = "submit";
      form.append(label, input, button);
      form.addEventListener("submit", (event) => {
        event.preventDefault();
        said.textContent = action(input.value.trim());
      });
      tools.append(form);
      return input;
    };
    let searchFrom = 0;
    const go = (offset) => {
      const index = fieldAt(offset);
      if (index < 0) return null;
      reveal(index);
      return index;
    };
    control("Go to offset", function goToOffset(text) {
      const offset = /^0x[0-9a-f]+$/i.test(text) ? parseInt(text, 16) : /^[0-9]+$/.test(text) ? Number(text) : NaN;
      if (!Number.isInteger(offset)) return "An offset is a number: 257, or 0x101.";
      if (offset >= end) return "The file has " + end + " bytes: offsets 0 to " + (end - 1) + ".";
      go(offset);
      return "Byte " + offset + " (0x" + hex(offset, 4) + ").";
    }, "Go");
    control("Find text, or hex bytes (0x5a 45 4d)", function findBytes(text) {
      if (!text) return "Nothing to find.";
      const patterns = [];
      if (/^0x([0-9a-f]{2}\s*)+$/i.test(text)) {
        patterns.push(["bytes", Uint8Array.from(text.slice(2).match(/[0-9a-f]{2}/gi), (pair) => parseInt(pair, 16))]);
      } else {
        const units = Array.from({ length: text.length }, (_, i) => text.charCodeAt(i));
        patterns.push(["text", utf8(text)]);
        patterns.push(["wide text", Uint8Array.from(units.flatMap((u) => [u & 0xff, u >> 8]))]);
      }
      let best = null;
      for (const [kind, pattern] of patterns) {
        for (let k = 0; k < end; k++) {
          const at = (searchFrom + k) % end;
          if (at + pattern.length > end) continue;
          let same = true;
          for (let i = 0; i < pattern.length && same; i++) same = bytes[at + i] === pattern[i];
          if (same) {
            if (!best || k < best.k) best = { k, at, kind };
            break;
          }
        }
      }
      if (!best) return "Not found.";
      go(best.at);
      searchFrom = best.at + 1;
      return "Found as " + best.kind + " at byte " + best.at + " (0x" + hex(best.at, 4) + ").";
    }, "Find");
    tools.append(said);
    return tools;
  }

  // ---- export ---------------------------------------------------------------

  let exportUrl = null;

  function exportDump(report, name) {
    let result;
    try {
      result = guarded(name, () => ask("_zem_page_dump", [name]));
    } catch (error) {
      $(".export-text", report).textContent = error.message;
      return;
    }
    const text = $(".export-text", report);
    text.textContent = result.status === 0 ? result.out : result.second;
    text.dataset.status = String(result.status);
    $(".export-view", report).open = true;
    const save = $(".export-save", report);
    save.replaceChildren();
    if (result.status !== 0) return;
    // Saved only when asked, by the link beside the text.
    const saved = name.replace(/\.zem$/i, "") + ".json";
    const link = element("a", "save-link", "Save " + shown(saved));
    link.download = saved;
    // The previous export's blob is let go when the next one is made.
    if (exportUrl) URL.revokeObjectURL(exportUrl);
    exportUrl = URL.createObjectURL(new Blob([result.out], { type: "application/json" }));
    link.href = exportUrl;
    save.append(link);
  }

  // ---- remove ---------------------------------------------------------------

  // Lets one file go and shows the rest again, the pairs made anew.
  function removeFile(name) {
    files.delete(name);
    fullSizes.delete(name);
    showing++;
    later.length = 0;
    try {
      guarded("removing " + name, () => {
        core._zem_page_forget();
        for (const [kept, bytes] of files) storeInCore(kept, bytes);
      });
    } catch (error) {
      status.textContent = error.message;
      return;
    }
    timed("reports", renderAll);
    if (!laterScheduled) workLater();
    status.textContent = shown(name) + " removed; " + files.size + (files.size === 1 ? " file" : " files") + " shown.";
  }

  // ---- compare --------------------------------------------------------------

  function renderCompareChoices() {
    const section = $("#compare");
    section.hidden = files.size < 2;
    const names = [...files.keys()];
    ["#diff-a", "#diff-b"].forEach((selector, k) => {
      const select = $(selector);
      const previous = select.value;
      select.replaceChildren(...names.map((n) => {
        const option = element("option", "", shown(n));
        option.value = n;
        return option;
      }));
      select.value = names.includes(previous) ? previous : names[Math.min(k, names.length - 1)];
    });
  }

  function runCompare() {
    const a = $("#diff-a").value;
    const b = $("#diff-b").value;
    const merged = $("#diff-merged").checked ? 1 : 0;
    const out = $("#diff-result");
    out.replaceChildren();
    let result;
    try {
      result = guarded("diff", () => ask("_zem_page_diff", [a, b], merged));
    } catch (error) {
      out.append(element("p", "problem", error.message));
      return;
    }
    if (result.status === 2) {
      out.append(element("p", "problem", result.second));
      return;
    }
    if (result.second) out.append(element("p", "problem", result.second));
    const d = JSON.parse(result.out);
    out.dataset.same = String(d.same);
    out.append(element("p", "diff-summary", d.same ? "The two are the same." : "The two differ."));
    if (d.header.length) {
      out.append(table(["field", "A: " + shown(d.files[0]), "B: " + shown(d.files[1])],
        d.header.map((c) => [c.field, c.old, c.new]), "diff-header", d.merged ? "Set information" : "Header"));
    }
    const rows = [];
    for (const c of d.changed) {
      const changes = element("ul", "field-changes");
      for (const f of c.fields) changes.append(element("li", "", f.field + ": " + cellText(f.old) + " → " + cellText(f.new)));
      rows.push(["changed", c.entry, keysOf(c), c.newEntry, keysOf({ keyName1: c.newKeyName1, keyName2: c.newKeyName2 }),
        changes]);
    }
    for (const r of d.removed) rows.push(["removed", r.entry, keysOf(r), "", "", ""]);
    for (const r of d.added) rows.push(["added", "", "", r.entry, keysOf(r), ""]);
    if (rows.length) {
      out.append(table(["change", "A entry", "A keys", "B entry", "B keys", "fields that differ"], rows, "diff-entries",
        "Entries, matched by their keys"));
    }
    if (d.reordered) out.append(element("p", "", "The entries both hold stand in another order."));
    if (d.text) {
      const words = element("details", "diff-words");
      const text = element("pre", "diff-text", d.text);
      text.tabIndex = 0;
      words.append(element("summary", "", "As zemtool diff prints it"), text);
      out.append(words);
    }
  }

  function keysOf(entry) { return cellText(entry.keyName1) + " / " + cellText(entry.keyName2); }

  // ---- start ----------------------------------------------------------------

  const input = $("#files");
  input.addEventListener("change", () => {
    // Emptied once read, so that choosing the same file again shows it again.
    addFiles(input.files).catch((e) => { status.textContent = String(e); }).finally(() => { input.value = ""; });
  });
  const drop = $("#drop");
  drop.addEventListener("dragover", (event) => { event.preventDefault(); drop.classList.add("dragging"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("dragging"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("dragging");
    addFiles(event.dataTransfer.files).catch((e) => { status.textContent = String(e); });
  });
  $("#diff-run").addEventListener("click", runCompare);
  $("#clear").addEventListener("click", () => {
    files.clear();
    fullSizes.clear();
    showing++;
    later.length = 0;
    try {
      guarded("forgetting the files", () => core._zem_page_forget());
    } catch (error) {
      status.textContent = error.message;
    }
    $("#reports").replaceChildren();
    $("#diff-result").replaceChildren();
    renderCompareChoices();
    status.textContent = "No files.";
  });

  startCore().then(() => {
    status.textContent = "Ready: choose or drop data files.";
    document.body.dataset.ready = "true";
  }, (error) => { status.textContent = "The core did not start: " + error; });
})();
