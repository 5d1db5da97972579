#!/usr/bin/env python3
"""Packs a folder into a zip whose bytes depend on the files' contents and names alone.

    reproducible-zip.py OUT.zip EPOCH FOLDER

The entries go in sorted by name (byte order), each with the time EPOCH (seconds since
1970, UTC; the commit's time), a fixed attribute (0755 for .exe files, 0644 for the rest,
made on Unix), deflated at level 9, with no extra fields and no comment. Only files are
stored, under their paths relative to FOLDER; no folder entries.
"""
import os
import sys
import time
import zipfile


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: reproducible-zip.py OUT.zip EPOCH FOLDER\n")
        return 2
    out, epoch, folder = argv[1], int(argv[2]), argv[3]
    # A zip's time is a local date and time from 1980 on: the commit's, read in UTC.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    names = []
    for parent, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(parent, name)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    names.sort(key=lambda n: n.encode("utf-8"))
    if not names:
        sys.stderr.write(f"error: {folder} holds no file\n")
        return 1
    with zipfile.ZipFile(out, "w") as archive:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3
            mode = 0o755 if name.lower().endswith(".exe") else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, name), "rb") as source:
                archive.writestr(info, source.read(), compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
