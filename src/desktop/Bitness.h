#pragma once

// Which machine the system is, how this program runs on it, and which item record layout
// another process (the shell's) has: decisions over what the system tells of this process
// and of the other one (MachineAnswer). Portable: the Win32 layer asks the system.

#include <string>

#include "desktop/ItemRecord.h"
#include "platform/Machine.h"

namespace pelmora {

// Whether the machine's processes of its own kind have 64-bit pointers.
bool Is64BitMachine(Machine machine);

// The machine's name as Windows' documentation writes it ("x86", "x64", "ARM64").
std::string MachineName(Machine machine);

// The system's own machine, for this program built for the machine built and what the
// system told of this program's process. Where the system names its machine, that; where
// it says only whether this process is a WOW64 one (before Windows 10 1709, which ARM64
// Windows came after), a WOW64 process runs on x64 Windows and any other on the machine
// it is built for.
Machine NativeMachine(Machine built, const MachineAnswer& self);

// The bitness of another process's item records on a system of the machine native: a
// WOW64 guest's are 32-bit, any other process's have the system's own width. Without an
// answer for that process, the system's own width.
ProcessBits RecordBitsOf(const MachineAnswer& process, Machine native);

// How a program built for built runs on a system of the machine native, in a tester's
// words: "x64 program on x64 Windows", "x86 program under WOW64 on x64 Windows", "x86
// program under emulation on ARM64 Windows".
std::string ProgramOnSystemText(Machine built, Machine native);

}  // namespace pelmora
