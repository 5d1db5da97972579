#!/usr/bin/env python3
"""Writes pelmora.ico: one 32 x 32 picture in the 16 standard colours.

The picture is a monitor whose desktop holds a neat grid of icons, with a list
sheet in front of it: the arrangement of the desktop, kept in a list.
Run it from any folder; it writes the icon beside itself.
"""
import pathlib
import struct

# The 16 standard colours, as the palette index letters 0 to f below use them.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# Top row first; "." is transparent.
PICTURE = """
................................
................................
.00000000000000000000000000.....
.07777777777777777777777770.....
.07888888888888888888888870.....
.07866666666666666666666870.....
.07866bbb66bbb66bbb66666870.....
.07866bbb66bbb66bbb66666870.....
.07866fff66fff66fff66666870.....
.07866666666666666666666870.....
.07866666666666666666666870.....
.07866bbb66bbb66bbb66666870.....
.07866bbb66bbb66bbb66666870.....
.07866fff66fff66f00000000000000.
.07866666666666660ffffffffffff0.
.07866666666666660ffffffffffff0.
.07866bbb66bbb6660f44fcccccccf0.
.07866bbb66bbb6660f44f88888fff0.
.07866fff66fff6660ffffffffffff0.
.07866666666666660ffffffffffff0.
.07888888888888880f44fcccccccf0.
.07777777777777770f44f88888fff0.
.00000000000000000ffffffffffff0.
...........0888800ffffffffffff0.
...........0888800f44fcccccccf0.
.......00000000000f44f88888fff0.
.......07777777770ffffffffffff0.
.......00000000000ffffffffffff0.
.................0f7777777777f0.
.................0ffffffffffff0.
.................00000000000000.
................................
"""


def rows():
    lines = [line for line in PICTURE.splitlines() if line]
    assert len(lines) == 32
    out = []
    for line in lines:
        assert len(line) == 32
        out.append(line)
    return out


def ico_bytes():
    picture = rows()
    bottom_up = list(reversed(picture))
    colour = bytearray()
    mask = bytearray()
    for line in bottom_up:
        indices = [0 if ch == "." else int(ch, 16) for ch in line]
        for i in range(0, 32, 2):
            colour.append((indices[i] << 4) | indices[i + 1])
        bits = 0
        for ch in line:
            bits = (bits << 1) | (1 if ch == "." else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(colour) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    target = pathlib.Path(__file__).with_name("pelmora.ico")
    target.write_bytes(ico_bytes())
    print(f"wrote {target} ({target.stat().st_size} bytes)")
