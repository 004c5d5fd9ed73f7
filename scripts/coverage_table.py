#!/usr/bin/env python3
"""Coverage tables from what scripts/coverage.sh collected.

    coverage_table.py DATA REASONS

DATA holds one folder per measurement (tests, fuzz-sse2, fuzz-words, fuzz-units,
win32), each with the exports of clang's source-based coverage, one pair per
instrumented binary (lines from the lcov export, *.lcov; branches from llvm-cov
show's listing, *.branches.txt, which marks the conditions folded away), or
gcov's JSON (*.json, one document a line). A line or
branch counts as reached when any binary of the measurement reached it; a
binary's lines are those its compile gave it, so each measurement counts the
lines its own builds compile. Prints, in Markdown, the table of src/ and
zemtool (tools/zemtool and tools/data_view), then every line of src/ the native
build compiles that neither the tests nor the fuzz corpora reach, grouped into
runs with the reason the REASONS file gives for them (or UNEXPLAINED).

REASONS: one rule a line, "FILE | FUNCTION-TEXT | LINE-TEXT | REASON"; a run of
unreached lines takes the reason of the first rule whose file matches and whose
texts occur in the enclosing function's name (demangled) and in the run's first
line (an empty text matches anything). '#' starts a comment.
"""
import json
import os
import re
import subprocess
import sys
from collections import defaultdict

MEASUREMENTS = [
    ("tests", "tests (native: libzem.so, the unit tests' core, zemtool)"),
    ("fuzz-sse2", "fuzz corpora, SSE2 copies (the x86-64 builds and the 32-bit zem.dll)"),
    ("fuzz-words", "fuzz corpora, eight-byte-word copies (no shipped build)"),
    ("fuzz-units", "fuzz corpora, unit-by-unit copies (forced for whole fields)"),
]
NATIVE = ["tests", "fuzz-sse2", "fuzz-words", "fuzz-units"]
# zemtool: its own files and the data view it shares with the page.
AREAS = [("src/", "src/"), (("tools/zemtool/", "tools/data_view/"), "zemtool")]


BRANCH = re.compile(r"^ *(?:\| *)+Branch \((\d+):(\d+)\): \[(.*)\]$")


def source_path(name):
    """The path inside the tree of a source file as a compile names it (the
    builds map the tree to ".": ./build/coverage/native/./src/..., or
    build/coverage/native/src/... after llvm-cov's path equivalence)."""
    if "/./" in name:
        name = name.rsplit("/./", 1)[1]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__))) + "/"
    if name.startswith(root):
        name = name[len(root):]
    while name.startswith("./"):
        name = name[2:]
    if name.startswith("build/"):
        name = name.split("/", 3)[-1]
    return name


class Measurement:
    def __init__(self):
        self.lines = defaultdict(dict)     # file -> line -> count
        self.branches = defaultdict(dict)  # file -> (line, block, branch) -> count
        self.functions = defaultdict(dict) # file -> start line -> name

    def add_line(self, path, line, count):
        lines = self.lines[path]
        lines[line] = lines.get(line, 0) + count

    def add_branch(self, path, key, count):
        branches = self.branches[path]
        branches[key] = branches.get(key, 0) + count

    def read_lcov(self, text):
        path = None
        for record in text.splitlines():
            tag, _, value = record.partition(":")
            if tag == "SF":
                path = source_path(value)
            elif path is None:
                continue
            elif tag == "DA":
                line, count = value.split(",")[:2]
                self.add_line(path, int(line), int(count))
            elif tag == "FN":
                line, name = value.split(",", 1)
                self.functions[path].setdefault(int(line), name)
            elif tag == "end_of_record":
                path = None

    def read_branches(self, text):
        """Branches from llvm-cov show's listing, one per condition and
        outcome; a template's instantiations taken together (an outcome any of
        them took is taken), conditions the compiler folded left out."""
        path = None
        for record in text.splitlines():
            if record and not record.startswith(" ") and record.endswith(":"):
                path = source_path(record[:-1])
                continue
            found = BRANCH.match(record)
            if path is None or found is None or found.group(3).startswith("Folded"):
                continue
            outcomes = dict(part.split(": ") for part in found.group(3).split(", "))
            place = (int(found.group(1)), found.group(2))
            for outcome in ("True", "False"):
                self.add_branch(path, place + (outcome,), 0 if outcomes[outcome] == "0" else 1)

    def read_gcov(self, text):
        for document in text.splitlines():
            if not document.strip():
                continue
            for entry in json.loads(document)["files"]:
                path = source_path(entry["file"])
                for line in entry["lines"]:
                    number = line["line_number"]
                    self.add_line(path, number, line["count"])
                    if "function_name" in line:
                        self.functions[path].setdefault(number, line["function_name"])
                    for index, branch in enumerate(line["branches"]):
                        if not branch.get("throw"):
                            self.add_branch(path, (number, "", index), branch["count"])
                for function in entry.get("functions", []):
                    self.functions[path].setdefault(function["start_line"], function["name"])

    def count(self, prefix, within=None):
        """(reached, total) lines and branches of the files under prefix;
        within: only the lines that set holds (file, line)."""
        reached = total = branches_reached = branches_total = 0
        for path, lines in self.lines.items():
            if not path.startswith(prefix):
                continue
            for line, count in lines.items():
                if within is not None and (path, line) not in within:
                    continue
                total += 1
                reached += count > 0
        for path, branches in self.branches.items():
            if not path.startswith(prefix):
                continue
            for (line, _, _), count in branches.items():
                if within is not None and (path, line) not in within:
                    continue
                branches_total += 1
                branches_reached += count > 0
        return reached, total, branches_reached, branches_total


def load(folder):
    measurement = Measurement()
    if not os.path.isdir(folder):
        return None
    found = False
    for name in sorted(os.listdir(folder)):
        full = os.path.join(folder, name)
        if name.endswith(".lcov"):
            with open(full) as f:
                measurement.read_lcov(f.read())
            found = True
        elif name.endswith(".branches.txt"):
            with open(full) as f:
                measurement.read_branches(f.read())
        elif name.endswith(".json"):
            with open(full) as f:
                measurement.read_gcov(f.read())
            found = True
    return measurement if found else None


def percent(reached, total):
    if total == 0:
        return "–"
    return f"{100.0 * reached / total:.1f} % ({reached} of {total})"


def demangle(names):
    names = sorted(set(names))
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                             check=True).stdout.splitlines()
        return dict(zip(names, out))
    except (OSError, subprocess.CalledProcessError):
        return {name: name for name in names}


def short_name(function):
    """A demangled name without its parameters and return type."""
    name = re.sub(r"\s+const$", "", function.strip())
    if name.endswith(")"):
        depth = 0
        for i in range(len(name) - 1, -1, -1):
            depth += {")": 1, "(": -1}.get(name[i], 0)
            if depth == 0:
                name = name[:i]
                break
    depth = 0
    for i, c in enumerate(name):
        depth += {"<": 1, ">": -1, "(": 1, ")": -1}.get(c, 0)
        if c == " " and depth == 0:
            return short_name_tail(name[i + 1:])
    return short_name_tail(name)


def short_name_tail(name):
    name = re.sub(r"^[\w.]+\.cpp:", "", name)
    return name.replace("(anonymous namespace)::", "")


def read_reasons(path):
    rules = []
    with open(path) as f:
        for record in f:
            record = record.rstrip("\n")
            if not record.strip() or record.lstrip().startswith("#"):
                continue
            parts = [part.strip() for part in record.split("|")]
            if len(parts) != 4:
                sys.exit(f"coverage_table: {path}: not FILE | FUNCTION | LINE | REASON: {record}")
            rules.append(parts)
    return rules


def source_lines(path):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        with open(os.path.join(root, path)) as f:
            return f.read().splitlines()
    except OSError:
        return []


def main():
    data, reasons_path = sys.argv[1], sys.argv[2]
    measured = {name: load(os.path.join(data, name)) for name, _ in MEASUREMENTS}
    win32 = load(os.path.join(data, "win32"))
    native = [measured[name] for name in NATIVE if measured.get(name)]

    # The lines that run at run time: reached by the tests or any fuzz build.
    ran = set()
    for m in native:
        for path, lines in m.lines.items():
            ran.update((path, line) for line, count in lines.items() if count > 0)

    print("| measurement | src/ lines | src/ branches | zemtool lines | zemtool branches |")
    print("|---|---|---|---|---|")
    for name, title in MEASUREMENTS:
        m = measured.get(name)
        if m is None:
            continue
        cells = []
        for prefix, _ in AREAS:
            reached, total, b_reached, b_total = m.count(prefix)
            cells += [percent(reached, total), percent(b_reached, b_total)]
        print(f"| {title} | " + " | ".join(cells) + " |")
    tests = measured.get("tests")
    rules = read_reasons(reasons_path)
    if tests is not None:
        cannot_run = set()
        for path, first, last, _, reason in unreached_runs(tests, ran, rules):
            if reason.startswith(NOT_RUNNABLE):
                cannot_run.update((path, line) for line in range(first, last + 1))
        can_run = {(path, line) for path, lines in tests.lines.items() for line in lines} - cannot_run
        cells = []
        for prefix, _ in AREAS:
            reached, total, b_reached, b_total = tests.count(prefix, within=can_run)
            cells += [percent(reached, total), percent(b_reached, b_total)]
        print("| tests, of the lines that can run natively (all but those compiled for the compiler's "
              "checks, no code, or the other platform's) | " + " | ".join(cells) + " |")
    fuzz = [measured[name] for name in NATIVE[1:] if measured.get(name)]
    if fuzz and tests is not None:  # without the tests, "the lines that run" would be the fuzzers' own
        union = Measurement()
        for m in fuzz:
            for path, lines in m.lines.items():
                for line, count in lines.items():
                    union.add_line(path, line, count)
            for path, branches in m.branches.items():
                for key, count in branches.items():
                    union.add_branch(path, key, count)
        cells = []
        for prefix, _ in AREAS:
            reached, total, b_reached, b_total = union.count(prefix, within=ran)
            cells += [percent(reached, total), percent(b_reached, b_total)]
        print("| fuzz corpora, all copy paths, of the lines the tests or the fuzz corpora run "
              "(the lines that run at run time) | " + " | ".join(cells) + " |")
    if win32 is not None:
        for prefix, title in [("src/platform/win32/", "src/platform/win32"), ("src/", "src/ as compiled for Windows")]:
            reached, total, b_reached, b_total = win32.count(prefix)
            print(f"| tests under Wine, 32-bit zem.dll (GCC 12 gcov), {title} | {percent(reached, total)} | "
                  f"{percent(b_reached, b_total)} | | |")

    # The lines of src/ the native build compiles that nothing reaches.
    if tests is None:
        return
    unexplained = 0
    print()
    print("Lines of src/ (as the native build compiles it) that neither the tests nor the fuzz corpora reach:")
    print()
    print("| lines | function | first line | reason |")
    print("|---|---|---|---|")
    for path, first, last, function, reason in unreached_runs(tests, ran, rules):
        text = source_lines(path)
        first_text = text[first - 1].strip() if first <= len(text) else ""
        unexplained += reason == "UNEXPLAINED"
        span = f"{first}" if first == last else f"{first}–{last}"
        shown = first_text.replace("|", "\\|")
        if len(shown) > 60:
            shown = shown[:57] + "..."
        where = short_name(function).replace("|", "\\|")
        print(f"| `{path}:{span}` | `{where}` | `{shown}` | {reason} |")
    print()
    print(f"{unexplained} runs without a reason.")


NOT_RUNNABLE = ("compile-time only", "no code", "other platform")


def unreached_runs(tests, ran, rules):
    """(file, first, last, function, reason) of each run of lines of src/ the
    tests' build compiles and nothing reaches."""
    functions = tests.functions
    names = demangle([name for starts in functions.values() for name in starts.values()])
    runs_found = []
    for path in sorted(tests.lines):
        if not path.startswith("src/"):
            continue
        missed = sorted(line for line in tests.lines[path] if (path, line) not in ran)
        text = source_lines(path)
        starts = sorted(functions.get(path, {}))
        runs = []
        for line in missed:
            if runs and line == runs[-1][1] + 1:
                runs[-1][1] = line
            else:
                runs.append([line, line])
        for first, last in runs:
            enclosing = [start for start in starts if start <= first]
            function = names.get(functions[path][enclosing[-1]], "") if enclosing else ""
            first_text = text[first - 1].strip() if first <= len(text) else ""
            reason = "UNEXPLAINED"
            for rule_file, rule_function, rule_line, rule_reason in rules:
                if rule_file == path and rule_function in function and rule_line in first_text:
                    reason = rule_reason
                    break
            runs_found.append((path, first, last, function, reason))
    return runs_found


if __name__ == "__main__":
    main()
