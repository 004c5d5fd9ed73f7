#!/usr/bin/env python3
"""Reads the PE headers of every Windows binary inside the packages, as a
security review of a DLL that the spooler loads reads them, and fails unless
each holds the hardening such a review asks for. Every offset, flag and value
here is the one the PE file format defines, never the build's own: a build
that stops asking for one of them fails here.

    check_pe_hardening.py PACKAGE.zip...

Each archive is a package of one word size (zem-VERSION-win32.zip or -win64.zip);
its bin/*.dll and bin/*.exe are checked. Prints one line per binary, every
failed property, and "all passed" when none failed."""

import struct
import sys
import zipfile

# Optional header: magic numbers.
PE32, PE32_PLUS = 0x10B, 0x20B
# DllCharacteristics.
HIGH_ENTROPY_VA = 0x0020
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
NO_SEH = 0x0400
GUARD_CF = 0x4000
# Section characteristics.
MEM_SHARED = 0x10000000
MEM_EXECUTE = 0x20000000
MEM_WRITE = 0x80000000
# Data directories, by index.
IMPORT_DIRECTORY, DEBUG_DIRECTORY, TLS_TABLE = 1, 6, 9
LOAD_CONFIG_TABLE, DELAY_IMPORT_DESCRIPTOR = 10, 13
# Debug directory types.
DEBUG_TYPE_EX_DLLCHARACTERISTICS = 20
EX_DLLCHARACTERISTICS_CET_COMPAT = 0x01
# Load configuration: GuardFlags, and the cookie the loader replaces.
CF_INSTRUMENTED = 0x00000100
CF_FUNCTION_TABLE_PRESENT = 0x00000400
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x0800
DEFAULT_SECURITY_COOKIE = {PE32: 0xBB40E64E, PE32_PLUS: 0x00002B992DDFA232}

# The load configuration's fields that are read, by word size: offset and
# size of each (IMAGE_LOAD_CONFIG_DIRECTORY32 and 64).
LOAD_CONFIG_FIELDS = {
    PE32: {
        "Size": (0x00, 4), "DependentLoadFlags": (0x36, 2), "SecurityCookie": (0x3C, 4),
        "GuardCFCheckFunctionPointer": (0x48, 4), "GuardCFDispatchFunctionPointer": (0x4C, 4),
        "GuardCFFunctionTable": (0x50, 4), "GuardCFFunctionCount": (0x54, 4), "GuardFlags": (0x58, 4),
    },
    PE32_PLUS: {
        "Size": (0x00, 4), "DependentLoadFlags": (0x4E, 2), "SecurityCookie": (0x58, 8),
        "GuardCFCheckFunctionPointer": (0x70, 8), "GuardCFDispatchFunctionPointer": (0x78, 8),
        "GuardCFFunctionTable": (0x80, 8), "GuardCFFunctionCount": (0x88, 8), "GuardFlags": (0x90, 4),
    },
}

# The DLLs Windows always takes from System32 (its KnownDLLs), which a binary
# may import at start-up without a copy in its own folder coming into it.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "wldap32.dll", "wow64.dll", "ws2_32.dll",
}
# What zem.dll may import: the system services it calls.
LIBRARY_IMPORTS = {"kernel32.dll", "winspool.drv", "shlwapi.dll", "msvcrt.dll"}


class Image:
    """A PE file's headers, sections and the bytes at an RVA."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.section_count, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        self.magic, = struct.unpack_from("<H", data, optional)
        if self.magic == PE32:
            self.image_base, = struct.unpack_from("<I", data, optional + 28)
            directories = optional + 96
        elif self.magic == PE32_PLUS:
            self.image_base, = struct.unpack_from("<Q", data, optional + 24)
            directories = optional + 112
        else:
            raise ValueError(f"optional header magic {self.magic:#x}")
        self.image_size, = struct.unpack_from("<I", data, optional + 56)
        self.dll_characteristics, = struct.unpack_from("<H", data, optional + 70)
        count, = struct.unpack_from("<I", data, directories - 4)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(count)]
        self.sections = []
        table = optional + optional_size
        for i in range(self.section_count):
            entry = table + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            characteristics, = struct.unpack_from("<I", data, entry + 36)
            self.sections.append((name, rva, virtual_size, raw_offset, raw_size, characteristics))

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def at(self, rva, size):
        """The file's bytes at an RVA (zeros past a section's raw data)."""
        for _, start, virtual_size, raw_offset, raw_size, _ in self.sections:
            if start <= rva and rva + size <= start + max(virtual_size, raw_size):
                offset = rva - start
                chunk = self.data[raw_offset + offset:raw_offset + min(offset + size, raw_size)]
                return chunk + b"\0" * (size - len(chunk))
        raise ValueError(f"RVA {rva:#x} (+{size}) lies in no section")

    def c_string(self, rva):
        text = b""
        while True:
            byte = self.at(rva + len(text), 1)
            if byte == b"\0":
                return text.decode("ascii", "replace")
            text += byte

    def word(self, rva, size):
        return int.from_bytes(self.at(rva, size), "little")

    def rva_of(self, va):
        return va - self.image_base

    def imported_dlls(self, index, descriptor_size, name_offset):
        rva, _ = self.directory(index)
        names = []
        while rva:
            descriptor = self.at(rva, descriptor_size)
            if descriptor == b"\0" * descriptor_size:
                break
            names.append(self.c_string(struct.unpack_from("<I", descriptor, name_offset)[0]).lower())
            rva += descriptor_size
        return names


def check(name, data):
    """The failed properties of one binary, as sentences."""
    image = Image(data)
    failures = []
    bits = 32 if image.magic == PE32 else 64
    flags = image.dll_characteristics

    def require(condition, sentence):
        if not condition:
            failures.append(sentence)

    require(flags & DYNAMIC_BASE, "no ASLR (DYNAMIC_BASE)")
    require(flags & NX_COMPAT, "no DEP (NX_COMPAT)")
    require(flags & GUARD_CF, "no Control Flow Guard flag (GUARD_CF)")
    if bits == 32:
        require(flags & NO_SEH, "32-bit and neither SafeSEH nor the NO_SEH flag")
        require(not flags & HIGH_ENTROPY_VA, "high-entropy VA on a 32-bit image")
    else:
        require(flags & HIGH_ENTROPY_VA, "no high-entropy ASLR (HIGH_ENTROPY_VA)")

    for section, _, _, _, _, characteristics in image.sections:
        require(not (characteristics & MEM_WRITE and characteristics & MEM_EXECUTE),
                f"section {section} is writable and executable")
        require(not (characteristics & MEM_WRITE and characteristics & MEM_SHARED),
                f"section {section} is writable and shared between processes")
        if section == ".rsrc":
            require(not characteristics & MEM_WRITE, "the resources (.rsrc) are writable")

    config_rva, config_size = image.directory(LOAD_CONFIG_TABLE)
    if config_rva == 0:
        failures.append("no load configuration")
    else:
        fields = LOAD_CONFIG_FIELDS[image.magic]
        declared = image.word(config_rva, 4)
        end = max(offset + size for offset, size in fields.values())
        require(declared >= end, f"the load configuration holds {declared} bytes, fewer than the {end} read")
        value = {field: image.word(config_rva + offset, size) for field, (offset, size) in fields.items()}
        require(value["DependentLoadFlags"] == LOAD_LIBRARY_SEARCH_SYSTEM32,
                f"DependentLoadFlags is {value['DependentLoadFlags']:#x}, not LOAD_LIBRARY_SEARCH_SYSTEM32")
        cookie = value["SecurityCookie"]
        if cookie == 0:
            failures.append("no stack cookie (SecurityCookie)")
        else:
            stored = image.word(image.rva_of(cookie), 4 if bits == 32 else 8)
            require(stored == DEFAULT_SECURITY_COOKIE[image.magic],
                    f"the stack cookie holds {stored:#x}, not the default the loader replaces")
        require(value["GuardCFCheckFunctionPointer"] != 0, "no Control Flow Guard check function pointer")
        if bits == 64:
            require(value["GuardCFDispatchFunctionPointer"] != 0, "no Control Flow Guard dispatch function pointer")
        require(value["GuardCFFunctionTable"] != 0 and value["GuardCFFunctionCount"] > 0,
                "no Control Flow Guard function table")
        guard_flags = value["GuardFlags"]
        require(guard_flags & CF_INSTRUMENTED and guard_flags & CF_FUNCTION_TABLE_PRESENT,
                f"GuardFlags {guard_flags:#x} do not say instrumented, with a function table")

    if bits == 64:
        debug_rva, debug_size = image.directory(DEBUG_DIRECTORY)
        cet = False
        for entry in range(debug_rva, debug_rva + debug_size, 28):
            kind, data_size, data_rva = struct.unpack_from("<III", image.at(entry, 28), 12)
            if kind == DEBUG_TYPE_EX_DLLCHARACTERISTICS and data_size >= 4:
                cet = bool(image.word(data_rva, 4) & EX_DLLCHARACTERISTICS_CET_COMPAT)
        require(cet, "not CET compatible (no CET_COMPAT in the extended DLL characteristics)")

    imports = image.imported_dlls(IMPORT_DIRECTORY, 20, 12)
    delayed = image.imported_dlls(DELAY_IMPORT_DESCRIPTOR, 32, 4)
    require(not [dll for dll in imports + delayed if dll.startswith("libssp")],
            "the stack protector comes from a libssp DLL")
    if name.lower().endswith(".dll"):
        require(set(imports) <= LIBRARY_IMPORTS, f"zem.dll imports {sorted(set(imports) - LIBRARY_IMPORTS)}")
        require(image.directory(TLS_TABLE)[0] == 0, "zem.dll has a TLS directory (the C runtime's callbacks)")
    else:
        strangers = sorted(set(imports) - KNOWN_DLLS)
        require(not strangers, f"imports at start-up DLLs a folder may plant: {strangers}")
    summary = (f"PE32{'+' if bits == 64 else ''} characteristics {flags:#06x}, load configuration "
               f"{config_size} bytes, imports {', '.join(imports)}"
               + (f"; delayed {', '.join(delayed)}" if delayed else ""))
    return failures, summary


def main(archives):
    if not archives:
        print(__doc__, file=sys.stderr)
        return 2
    failed = 0
    checked = 0
    for archive in archives:
        with zipfile.ZipFile(archive) as package:
            for member in package.namelist():
                parts = member.split("/")
                if len(parts) < 2 or parts[-2] != "bin" or not parts[-1].lower().endswith((".dll", ".exe")):
                    continue
                label = f"{archive.rsplit('/', 1)[-1]}:{member}"
                try:
                    failures, summary = check(parts[-1], package.read(member))
                except (ValueError, struct.error) as error:
                    failures, summary = [f"not a PE file a loader takes: {error}"], ""
                checked += 1
                if failures:
                    failed += 1
                    for failure in failures:
                        print(f"FAIL: {label}: {failure}")
                else:
                    print(f"{label}: hardened ({summary})")
    if checked == 0:
        print("FAIL: no Windows binary in the archives")
        return 1
    if failed:
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
