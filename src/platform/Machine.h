#pragma once

// Which processor a program's code is built for and which one a system runs natively, as
// the system names them, and what the system tells of one process. Portable: plain data
// that the Win32 layer fills in (MachineOf) and the desktop's decisions read.

#include <cstdint>

namespace pelmora {

// The numbers of the PE header's Machine field (IMAGE_FILE_MACHINE_*); a value that is
// none of these still stands for the machine the system named.
enum class Machine : std::uint16_t {
  // No machine named: a process that is no WOW64 guest, or a system that does not say.
  None = 0x0000,
  X86 = 0x014C,
  // 32-bit ARM (Thumb-2), which ARM64 Windows 10 ran as a WOW64 guest.
  Arm = 0x01C4,
  Itanium = 0x0200,
  X64 = 0x8664,
  Arm64 = 0xAA64,
};

// What the system tells of one process.
struct MachineAnswer {
  // Whether the system answered for that process at all.
  bool told = false;
  // The machine whose code the process runs as a WOW64 guest (x86, or 32-bit ARM); None
  // when it is no WOW64 process, which gives it the system's own pointer width: a native
  // process, and also an x64 process that ARM64 Windows 11 emulates.
  Machine wow64Guest = Machine::None;
  // The system's own machine; None where the system says only whether the process is a
  // WOW64 one (IsWow64Process, before Windows 10 1709).
  Machine native = Machine::None;
};

}  // namespace pelmora
