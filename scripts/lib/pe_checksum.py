"""The PE checksum of a Windows program, as the loader and the signing tools compute it:
the 16-bit one's-complement sum of the file's words, the checksum field itself left out,
plus the file's length. Shared by the build's load-configuration step
(cmake/load-configuration.py) and the release's finishing (scripts/lib/pe-finish.py).
"""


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
