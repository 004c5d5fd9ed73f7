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
  const LEVELS = [1, 2, 3];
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
      "(forget some first): " + notKept.join(", ") + "." : "");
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
    // Pairs as the library's open makes them: a base file names its companion.
    const companionOf = new Map();
    for (const [name, check] of checks) {
      const path = check.record && check.record.companion && check.record.companion.path;
      if (path && files.has(path)) companionOf.set(path, name);
    }
    for (const name of files.keys()) {
      const report = renderReport(name, checks.get(name), companionOf.get(name));
      timed("insert", () => reports.append(report));
    }
    renderCompareChoices();
  }

  // As zemtool check --verbose (and --json) judges it.
  function checkRecord(name) {
    const checked = ask("_zem_page_check", [name]);
    return { record: JSON.parse(checked.out), text: checked.second };
  }

  function renderReport(name, check, baseName) {
    const report = $("#report-template").content.firstElementChild.cloneNode(true);
    report.dataset.file = name;
    $(".file-name", report).textContent = name;
    const pairing = $(".pairing", report);
    if (baseName) pairing.textContent = "The companion of " + baseName + ": the library lays it over that file.";
    else pairing.remove();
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
    const words = element("pre", "check-text", check.text);
    words.setAttribute("aria-label", "zemtool check says");
    container.append(words);
  }

  function renderCompanion(container, record) {
    const companion = record && record.companion;
    if (!companion) {
      container.remove();
      return;
    }
    container.dataset.outcome = companion.outcome;
    container.append(element("h3", "", "Companion " + (companion.path || "(none)")));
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
        for (const value of row) line.append(element("td", "", cellText(value)));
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
    wrapper.append(node);
    return wrapper;
  }

  function cellText(value) {
    if (value === null || value === undefined) return "";
    if (typeof value === "string") return value;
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
      if (document.companion) content.append(element("p", "", "Companion " + document.companion + " laid over it."));
      const set = Object.entries(document.set);
      content.append(table(["field", "value"], set, "set-info", "Set information (level 1)"));
      const columns = document.entries.length ? Object.keys(document.entries[0]) : [];
      const rows = document.entries.map((entry, index) => [index, ...columns.map((c) => entry[c])]);
      content.append(table(["#", ...columns], rows, "entries level-" + level,
        "Entries at level " + level + ": " + document.entries.length));
    };
    for (const level of LEVELS) {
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
    for (const kind of ["magic", "number", "numbers", "wide", "block", "after"]) {
      legendItem("k-" + kind, kind === "wide" ? "ab" : "00", KIND_WORDS[kind]);
    }
    legendItem("k-wide fills", "ab", "a string that fills its field (!)");
    legendItem("k-number failing", "00", "where the library refuses the file (✘)");

    const layout = element("div", "map-layout");
    const grid = element("div", "map");
    grid.tabIndex = 0;
    grid.setAttribute("role", "listbox");
    grid.setAttribute("aria-label", "Byte map of " + name + ": arrow keys move from field to field");
    const info = element("dl", "field-info");
    info.setAttribute("aria-live", "polite");
    const mapId = "map-" + Math.random().toString(36).slice(2);

    // Rows of 16 bytes; a field's bytes on one row make one cell. The markup
    // holds only hex digits, numbers and the format's field names (escaped):
    // no text of the file.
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
        html.push('<div class="map-row"><span class="at">', hex(rowStart, 8), "</span>");
        const rowEnd = Math.min(rowStart + BYTES_PER_ROW, end);
        const marks = [];
        for (let at = rowStart; at < rowEnd;) {
          while (fieldIndex < fields.length && fields[fieldIndex].offset + fields[fieldIndex].size <= at) fieldIndex++;
          const f = fields[fieldIndex];
          const stop = Math.min(rowEnd, f.offset + f.size);
          let text = "";
          for (let b = at; b < stop; b++) text += HEX_PAIRS[bytes[b]];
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
        const label = rowLabels.get(rowStart);
        if (label) html.push('<span class="label">', escaped(label), "</span>");
        for (const mark of marks) html.push('<span class="mark">', escaped(mark), "</span>");
        html.push("</div>");
      }
      return html.join("");
    };
    // The first blocks at once, the rest in the background, a few at a time,
    // so that the start of a large file shows without waiting for its end.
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

    let current = -1;
    const cellsOf = (index) => grid.querySelectorAll('[data-field="' + index + '"]');
    const describe = (index) => {
      const f = fields[index];
      if (!f) return;
      if (current >= 0) for (const cell of cellsOf(current)) cell.classList.remove("current");
      current = index;
      for (const cell of cellsOf(index)) cell.classList.add("current");
      grid.setAttribute("aria-activedescendant", mapId + "-" + index);
      info.replaceChildren();
      const add = (term, value) => info.append(element("dt", "", term), element("dd", "", value));
      add("Field", f.name);
      info.dataset.field = f.name;
      add("Where", f.record);
      add("Offset", f.offset + " (0x" + hex(f.offset, 4) + ")");
      add("Size", f.size + (f.size === 1 ? " byte" : " bytes") + (f.cut ? ", cut off by the end of the file" : ""));
      add("Kind", KIND_WORDS[f.kind]);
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
    grid.addEventListener("keydown", (event) => {
      const at = current < 0 ? 0 : fields[current].offset;
      const fieldAt = (offset) => fields.findIndex((f) => offset >= f.offset && offset < f.offset + f.size);
      let next = null;
      if (event.key === "ArrowRight") next = Math.min(fields.length - 1, current + 1);
      else if (event.key === "ArrowLeft") next = Math.max(0, current - 1);
      else if (event.key === "ArrowDown") next = fieldAt(Math.min(end - 1, at + BYTES_PER_ROW));
      else if (event.key === "ArrowUp") next = fieldAt(Math.max(0, at - BYTES_PER_ROW));
      else if (event.key === "Home") next = 0;
      else if (event.key === "End") next = fields.length - 1;
      if (next === null || next < 0) return;
      event.preventDefault();
      describe(next);
      const cell = document.getElementById(mapId + "-" + next);
      if (cell) cell.scrollIntoView({ block: "nearest" });
    });
    info.append(element("dd", "", "Point at a byte, or focus the map and use the arrow keys."));
    layout.append(grid, info);
    const whole = fullSizes.get(name);
    const longer = whole > map.size ? " (of " + whole + "; the library reads no more)" : "";
    container.append(element("p", "", map.size + " bytes" + longer + "; " + (map.accepted
      ? "the library accepts them." : "the library refuses them: " + map.failures[0].reason)), legend, layout);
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
    if (result.status !== 0) return;
    const link = element("a", "", "Save " + name.replace(/\.zem$/i, "") + ".json");
    link.download = name.replace(/\.zem$/i, "") + ".json";
    // The previous export's blob is let go when the next one is made.
    if (exportUrl) URL.revokeObjectURL(exportUrl);
    exportUrl = URL.createObjectURL(new Blob([result.out], { type: "application/json" }));
    link.href = exportUrl;
    link.click();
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
        const option = element("option", "", n);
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
      out.append(table(["field", "A: " + d.files[0], "B: " + d.files[1]],
        d.header.map((c) => [c.field, c.old, c.new]), "diff-header", d.merged ? "Set information" : "Header"));
    }
    const rows = [];
    for (const c of d.changed) {
      rows.push(["changed", c.entry, keysOf(c), c.newEntry, keysOf(c),
        c.fields.map((f) => f.field + ": " + cellText(f.old) + " → " + cellText(f.new)).join("\n")]);
    }
    for (const r of d.removed) rows.push(["removed", r.entry, keysOf(r), "", "", ""]);
    for (const r of d.added) rows.push(["added", "", "", r.entry, keysOf(r), ""]);
    if (rows.length) {
      out.append(table(["", "A entry", "A keys", "B entry", "B keys", "fields that differ"], rows, "diff-entries",
        "Entries, matched by their keys"));
    }
    if (d.reordered) out.append(element("p", "", "The entries both hold stand in another order."));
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
