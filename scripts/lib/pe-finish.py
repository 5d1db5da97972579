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


def checksum(data, field):
    total = 0
    length = len(data)
    for offset in range(0, length - length % 2, 2):
        if field <= offset < field + 4:
            continue
        total += data[offset] | data[offset + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    if length % 2:
        total += data[-1]
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + length) & 0xFFFFFFFF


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
