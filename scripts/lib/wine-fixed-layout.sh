#!/bin/sh
# Runs the Wine loader that PELMORA_WINE_LOADER names, with these arguments, in an address
# space laid out without randomization (setarch -R). The setting is the process's Linux
# personality: every process it starts, the Windows programs' CreateProcess children
# included, keeps it. scripts/lib/wine-env.sh runs every Wine program through here.
#
# Why: Debian's Wine 8 comes without its preloader, the small program that reserves
# Windows' fixed addresses before anything else is loaded. The loader (wine64, linked at
# 0x7d000000) gets its heap wherever the kernel puts it, and Linux now spreads that over
# the whole gigabyte above the loader (0x7d005000 to 0xbd005000 here). Its first 132 KiB
# cover 0x7ffe0000, where Wine must map Windows' shared user data, in about one start of
# 8,000: the process then ends before it has started ("wine: failed to map the shared user
# data: c0000018", an err: line that WINEDEBUG=-all hides), and the CreateProcess that
# started it fails with Windows error 1359. Without randomization the heap begins right
# after the loader, 48 MB below that address.
exec setarch --addr-no-randomize "${PELMORA_WINE_LOADER:?the Wine loader to run}" "$@"
