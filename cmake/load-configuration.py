#!/usr/bin/env python3
"""Points a Windows program's load configuration directory at its _load_config_used:

    load-configuration.py PROGRAM

The GNU linker links the structure (src/platform/LoadConfigurationWin32.cpp) into the
image but leaves data directory 10 empty, so the loader would never read the
dependent-load flags in it. Run by the build right after the link, before anything else
reads or finishes the program: the tested, the reproduced and the shipped image are one.
The directory's size is the structure's own size field (64 for x86, which Windows XP
requires; 112 for x64). The PE checksum is written again. Running it twice changes
nothing; a directory that points elsewhere already is an error.
"""
import os
import struct
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
from pe_checksum import checksum  # noqa: E402

LOAD_CONFIG = 10
SEARCH_SYSTEM32 = 0x0800
# Optional header magic: (symbol, structure size, offset of the dependent-load flags).
KINDS = {0x10B: ("__load_config_used", 64, 54), 0x20B: ("_load_config_used", 112, 78)}


def fail(path, why):
    raise SystemExit(f"error: {path}: {why}")


def patch(path):
    with open(path, "rb") as source:
        data = bytearray(source.read())
    if data[:2] != b"MZ":
        fail(path, "not a Windows program (no MZ header)")
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        fail(path, "not a Windows program (no PE header)")
    _, sections, _, symbols_at, symbols, optional_size, _ = struct.unpack_from("<HHIIIHH", data, header + 4)
    optional = header + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic not in KINDS:
        fail(path, f"optional header magic {magic:#x} is neither PE32 nor PE32+")
    symbol, size, flags_at = KINDS[magic]
    directories = optional + (96 if magic == 0x10B else 112)
    if struct.unpack_from("<I", data, directories - 4)[0] <= LOAD_CONFIG:
        fail(path, "the optional header has no load configuration directory")
    table = optional + optional_size
    section_list = [struct.unpack_from("<8sIIII", data, table + 40 * i) for i in range(sections)]

    # The structure's address from the COFF symbol table, whose values are relative to
    # their section.
    if symbols_at == 0 or symbols == 0:
        fail(path, "no symbol table to find " + symbol + " in (linked with -s?)")
    strings = symbols_at + 18 * symbols
    rva = None
    index = 0
    while index < symbols:
        entry = symbols_at + 18 * index
        raw, value, section, _, _, aux = struct.unpack_from("<8sIhHBB", data, entry)
        if raw[:4] == b"\0\0\0\0":
            start = strings + struct.unpack_from("<I", raw, 4)[0]
            name = bytes(data[start:data.index(b"\0", start)])
        else:
            name = raw.rstrip(b"\0")
        if name == symbol.encode() and 1 <= section <= sections:
            rva = section_list[section - 1][2] + value
            break
        index += 1 + aux
    if rva is None:
        fail(path, f"no {symbol}: the program does not link src/platform/LoadConfigurationWin32.cpp")

    # The structure itself, in the file.
    offset = None
    for _, virtual_size, address, raw_size, raw_at in section_list:
        if address <= rva and rva + size <= address + min(virtual_size, raw_size):
            offset = raw_at + rva - address
    if offset is None:
        fail(path, f"{symbol} at RVA {rva:#x} lies in no section's file data")
    own_size = struct.unpack_from("<I", data, offset)[0]
    flags = struct.unpack_from("<H", data, offset + flags_at)[0]
    if own_size != size or flags != SEARCH_SYSTEM32:
        fail(path, f"{symbol} says size {own_size} and dependent-load flags {flags:#x}, "
                   f"not {size} and {SEARCH_SYSTEM32:#x}")

    entry = directories + 8 * LOAD_CONFIG
    present = struct.unpack_from("<II", data, entry)
    if present not in ((0, 0), (rva, size)):
        fail(path, f"the load configuration directory points at {present[0]:#x} ({present[1]} bytes) already")
    struct.pack_into("<II", data, entry, rva, size)
    field = optional + 64
    struct.pack_into("<I", data, field, checksum(data, field))
    with open(path, "wb") as target:
        target.write(data)
    print(f"{path}: load configuration at RVA {rva:#x}, {size} bytes, "
          f"dependent-load flags {flags:#x} (LOAD_LIBRARY_SEARCH_SYSTEM32)")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: load-configuration.py PROGRAM\n")
        return 2
    patch(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
