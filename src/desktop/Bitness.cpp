/*
 * Settles which machine the system is and what follows from that, working on values handed in and
 * asking the system nothing. NativeMachine gives the system's machine, the kind of value
 * RecordBitsOf and ProgramOnSystemText take as native.
 */
#include "desktop/Bitness.h"

#include <cstdio>

namespace pelmora {

bool Is64BitMachine(Machine machine) {
  return machine == Machine::X64 || machine == Machine::Arm64 || machine == Machine::Itanium;
}

std::string MachineName(Machine machine) {
  switch (machine) {
    case Machine::X86: return "x86";
    case Machine::Arm: return "ARM";
    case Machine::Itanium: return "Itanium";
    case Machine::X64: return "x64";
    case Machine::Arm64: return "ARM64";
    case Machine::None: break;
  }
  // Machine::None and values without a name end here; the text needs at most 19 of the 32 bytes,
  // terminating zero included.
  char code[32];
  std::snprintf(code, sizeof code, "machine 0x%04X", static_cast<unsigned>(machine));
  return code;
}

Machine NativeMachine(Machine built, const MachineAnswer& self) {
  if (self.told && self.native != Machine::None) {
    return self.native;
  }
  // For example, an X86 build told of a WOW64 guest but no native machine gives X64; a 64-bit
  // build falls through to its own machine.
  if (self.told && self.wow64Guest != Machine::None && !Is64BitMachine(built)) {
    return Machine::X64;
  }
  return built;
}

ProcessBits RecordBitsOf(const MachineAnswer& process, Machine native) {
  if (process.told && process.wow64Guest != Machine::None) {
    return ProcessBits::Bits32;
  }
  return Is64BitMachine(native) ? ProcessBits::Bits64 : ProcessBits::Bits32;
}

std::string ProgramOnSystemText(Machine built, Machine native) {
  const std::string program = MachineName(built) + " program ";
  const std::string system = "on " + MachineName(native) + " Windows";
  if (built == native) {
    return program + system;
  }
  // x64 Windows runs x86 code on the processor itself; every other pair is emulated.
  if (built == Machine::X86 && native == Machine::X64) {
    return program + "under WOW64 " + system;
  }
  return program + "under emulation " + system;
}

}  // namespace pelmora
