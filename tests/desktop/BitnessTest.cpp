// Which machine the system is, how the program runs on it, and which item record layout
// the shell's list view has, for x86, x64 and ARM64 programs on x86, x64 and ARM64
// Windows, from what the system tells of both processes.

#include "desktop/Bitness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelmora {

// How a failed expectation names the values.
void PrintTo(Machine machine, std::ostream* out) { *out << MachineName(machine); }
void PrintTo(ProcessBits bits, std::ostream* out) {
  *out << (bits == ProcessBits::Bits64 ? "64-bit records" : "32-bit records");
}

namespace {

// What IsWow64Process2 answers: the guest machine (None: no WOW64 process) and the
// system's own.
constexpr MachineAnswer Told(Machine guest, Machine native) { return {true, guest, native}; }
// What IsWow64Process alone answers, before Windows 10 1709.
constexpr MachineAnswer ToldWow64Only(bool wow64) {
  return {true, wow64 ? Machine::X86 : Machine::None, Machine::None};
}
// No answer: the system has the function, but it failed for that process.
constexpr MachineAnswer NotTold() { return {}; }

struct Case {
  const char* what;
  Machine built;
  MachineAnswer self;
  MachineAnswer shell;
  Machine native;
  ProcessBits shellRecords;
};

TEST(Bitness, ShellRecordsFollowTheMachinesThatTheSystemNames) {
  constexpr Machine None = Machine::None;
  constexpr Machine X86 = Machine::X86;
  constexpr Machine X64 = Machine::X64;
  constexpr Machine Arm64 = Machine::Arm64;
  constexpr ProcessBits Bits32 = ProcessBits::Bits32;
  constexpr ProcessBits Bits64 = ProcessBits::Bits64;
  const Case cases[] = {
      // x86 Windows: every process is 32-bit.
      {"x86 program, x86 Windows 10", X86, Told(None, X86), Told(None, X86), X86, Bits32},
      {"x86 program, x86 Windows before 1709", X86, ToldWow64Only(false), ToldWow64Only(false), X86, Bits32},
      {"x86 program, x86 Windows, shell not told", X86, Told(None, X86), NotTold(), X86, Bits32},
      // x64 programs on x64 Windows.
      {"x64 program, x64 shell", X64, Told(None, X64), Told(None, X64), X64, Bits64},
      {"x64 program, a 32-bit list view's process", X64, Told(None, X64), Told(X86, X64), X64, Bits32},
      {"x64 program before 1709", X64, ToldWow64Only(false), ToldWow64Only(false), X64, Bits64},
      // x86 programs under WOW64 on x64 Windows.
      {"x86 program under WOW64, x64 shell", X86, Told(X86, X64), Told(None, X64), X64, Bits64},
      {"x86 program under WOW64, 32-bit list view", X86, Told(X86, X64), Told(X86, X64), X64, Bits32},
      {"x86 program under WOW64 before 1709", X86, ToldWow64Only(true), ToldWow64Only(false), X64, Bits64},
      // ARM64 Windows: x86 programs run emulated as WOW64 guests; x64 ones (Windows 11) are
      // emulated too but are no WOW64 guests; Explorer is ARM64, with 64-bit records.
      {"x86 program on ARM64, ARM64 shell", X86, Told(X86, Arm64), Told(None, Arm64), Arm64, Bits64},
      {"x86 program on ARM64, an x86 list view", X86, Told(X86, Arm64), Told(X86, Arm64), Arm64, Bits32},
      {"x86 program on ARM64, shell not told", X86, Told(X86, Arm64), NotTold(), Arm64, Bits64},
      {"x64 program on ARM64, ARM64 shell", X64, Told(None, Arm64), Told(None, Arm64), Arm64, Bits64},
      {"ARM64 program, ARM64 shell", Arm64, Told(None, Arm64), Told(None, Arm64), Arm64, Bits64},
      // Without an answer for itself, a program takes the system to be of its own machine.
      {"x86 program not told", X86, NotTold(), Told(None, X64), X86, Bits32},
  };
  for (const Case& c : cases) {
    const Machine native = NativeMachine(c.built, c.self);
    EXPECT_EQ(native, c.native) << c.what;
    EXPECT_EQ(RecordBitsOf(c.shell, native), c.shellRecords) << c.what;
  }
}

TEST(Bitness, HowTheProgramRunsIsSaidWithTheMachinesAsWindowsNamesThem) {
  // Natively.
  EXPECT_EQ(ProgramOnSystemText(Machine::X86, Machine::X86), "x86 program on x86 Windows");
  EXPECT_EQ(ProgramOnSystemText(Machine::X64, Machine::X64), "x64 program on x64 Windows");
  EXPECT_EQ(ProgramOnSystemText(Machine::Arm64, Machine::Arm64), "ARM64 program on ARM64 Windows");
  // x64 Windows runs x86 code on the processor itself; ARM64 Windows emulates x86 and x64.
  EXPECT_EQ(ProgramOnSystemText(Machine::X86, Machine::X64), "x86 program under WOW64 on x64 Windows");
  EXPECT_EQ(ProgramOnSystemText(Machine::X86, Machine::Arm64), "x86 program under emulation on ARM64 Windows");
  EXPECT_EQ(ProgramOnSystemText(Machine::X64, Machine::Arm64), "x64 program under emulation on ARM64 Windows");
  EXPECT_EQ(ProgramOnSystemText(Machine::X86, Machine::Itanium), "x86 program under emulation on Itanium Windows");
  // A machine this program does not know is named by its number.
  EXPECT_EQ(MachineName(Machine::Arm), "ARM");
  EXPECT_EQ(MachineName(static_cast<Machine>(0x5064)), "machine 0x5064");
}

}  // namespace

}  // namespace pelmora
