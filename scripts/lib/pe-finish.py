#!/usr/bin/env python3
"""Finishes a Windows program as the release ships it, in place:

    pe-finish.py PROGRAM...

pads the file with zero bytes to a multiple of 8 and writes its PE checksum into the
optional header. Authenticode signing (osslsigncode) does both before it appends the
signature, and removing the signature keeps both: so a signed release program, its
signature removed, is byte for byte the program that the release built and summed.
Running it twice changes nothing.
"""
import struct
import sys

sys.dont_write_bytecode = True  # nothing written beside the scripts
from pe_checksum import checksum  # noqa: E402


def finish(path):
    with open(path, "rb") as source:
        data = bytearray(source.read())
    if data[:2] != b"MZ":
        raise SystemExit(f"error: {path} is not a Windows program (no MZ header)")
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        raise SystemExit(f"error: {path} is not a Windows program (no PE header)")
    security = header + 24 + (96 if struct.unpack_from("<H", data, header + 24)[0] == 0x10B else 112) + 4 * 8
    if struct.unpack_from("<II", data, security) != (0, 0):
        raise SystemExit(f"error: {path} is signed already")
    data.extend(b"\0" * (-len(data) % 8))
    field = header + 24 + 64
    struct.pack_into("<I", data, field, checksum(data, field))
    with open(path, "wb") as target:
        target.write(data)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: pe-finish.py PROGRAM...\n")
        return 2
    for path in argv[1:]:
        finish(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
