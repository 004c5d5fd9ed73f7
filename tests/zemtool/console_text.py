#!/usr/bin/env python3
"""Text that zemtool.exe writes to a console, and what Wine's console shows of it.

  console_text.py wide-json EXAMPLE.json OUT.json
      a data set of 256 entries whose wide strings are 2-, 3- and 4-byte UTF-8
      characters in turn, so that any block boundary of its table falls on one
  console_text.py straddles OUTPUT BOUNDARY
      for characters of 2, 3 and 4 bytes, the smallest number of bytes that,
      put before OUTPUT, makes such a character straddle byte BOUNDARY
  console_text.py compare PIPE CONSOLE
      whether the console showed every character of what went to the pipe
"""
import copy
import json
import re
import sys

CHARACTERS = "é€😀"  # 2, 3 and 4 bytes of UTF-8


def utf16_units(text):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text)


def wide_string(units, index):
    """As many of CHARACTERS as fit the field's units, then a unique number."""
    tail = "%03d" % index
    text = ""
    for position in range(units):
        c = CHARACTERS[position % len(CHARACTERS)]
        if utf16_units(text + c + tail) > units:
            break
        text += c
    return text + tail


def wide_json(example, out):
    data_set = json.load(open(example, encoding="utf-8"))
    template = data_set["entries"][0]
    entries = []
    # 31 and 15 units fit the 64- and 32-byte wide fields with their terminator.
    for index in range(256):
        entry = copy.deepcopy(template)
        for field, units in (("keyName1", 31), ("keyName2", 31), ("text1", 15), ("text2", 15)):
            entry[field] = wide_string(units, index)
        entries.append(entry)
    data_set["entries"] = entries
    with open(out, "w", encoding="utf-8") as file:
        json.dump(data_set, file, ensure_ascii=False)


def straddles(output, boundary):
    data = open(output, "rb").read()
    found = {}
    for shift in range(0, 64):
        position = boundary - shift
        start = position
        while data[start] & 0xC0 == 0x80:
            start -= 1
        if start == position:
            continue  # a character starts right at the boundary
        length = len(data[start:start + 4].decode("utf-8", "ignore")[:1].encode())
        found.setdefault(length, shift)
    missing = [n for n in (2, 3, 4) if n not in found]
    if missing:
        sys.exit("no shift makes a character of %s bytes straddle byte %d" % (missing, boundary))
    print(" ".join(str(found[n]) for n in (2, 3, 4)))


def compare(pipe, console):
    expected = open(pipe, encoding="utf-8").read()
    shown = open(console, "rb").read().decode("utf-8", "replace")
    # Wine's console on a terminal adds cursor moves, line breaks of its own and
    # padding; and it shows each half of a surrogate pair as U+FFFD.
    shown = re.sub(r"\x1b\[[?0-9;]*[a-zA-Z]", "", shown)
    expected = "".join("\ufffd\ufffd" if ord(c) > 0xFFFF else c for c in expected)
    squeeze = lambda text: re.sub(r"\s", "", text)
    expected, shown = squeeze(expected), squeeze(shown)
    if expected == shown:
        return
    first = next((i for i, (a, b) in enumerate(zip(expected, shown)) if a != b), min(len(expected), len(shown)))
    sys.exit("the console shows %r where %r was written (character %d of %d)"
             % (shown[first - 8:first + 8], expected[first - 8:first + 8], first, len(expected)))


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "wide-json":
        wide_json(*arguments)
    elif command == "straddles":
        straddles(arguments[0], int(arguments[1]))
    elif command == "compare":
        compare(*arguments)
    else:
        sys.exit("unknown command " + command)
