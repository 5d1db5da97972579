#include "check/SystemReportWin32.h"

#include <windows.h>

#include "desktop/Bitness.h"
#include "desktop/ListViewTargetWin32.h"
#include "platform/SystemFunctionsWin32.h"
#include "platform/Utf16Win32.h"
#include "platform/Version.h"

namespace pelmora::check {

namespace {

// The version as the system really is: GetVersionEx reports Windows 8 to every program
// that does not declare newer systems in its manifest, RtlGetVersion does not lie.
std::string WindowsVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  // Every process has ntdll loaded.
  const auto rtlGetVersion = LoadedModuleFunction<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) {
    return "Windows (version not told)";
  }
  std::string text = "Windows " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) +
                     " build " + std::to_string(info.dwBuildNumber);
  if (info.szCSDVersion[0] != L'\0') {
    text += " " + ToUtf8(info.szCSDVersion);
  }
  return text;
}

std::string Bits(bool is64) { return is64 ? "64-bit" : "32-bit"; }

// The shell's bitness, by the process that owns the desktop's list view, as the program
// takes it.
std::string ShellText(Machine system, HWND listView) {
  if (listView == nullptr) {
    return "shell not found";
  }
  DWORD processId = 0;
  ::GetWindowThreadProcessId(listView, &processId);
  const ProcessBitness shell = BitnessOf(processId);
  if (!shell.told) {
    return "shell " + Bits(Is64BitMachine(system)) + " by the system's bitness (process " + std::to_string(processId) +
           " would not tell)";
  }
  return "shell " + Bits(shell.bits == ProcessBits::Bits64) + " (process " + std::to_string(processId) + ")";
}

}  // namespace

std::string SystemReport(UserServices& screen, HWND listView) {
  const Machine system = SystemMachine();
  const ScreenSize physical = screen.GetScreenSize();
  // What this program, which declares no awareness of the display's scale, is told.
  const int logicalWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int logicalHeight = ::GetSystemMetrics(SM_CYSCREEN);
  const std::string scale =
      logicalWidth > 0 ? std::to_string((physical.width * 100 + logicalWidth / 2) / logicalWidth) + "%" : "not known";
  return "Pelmora check " PELMORA_VERSION_TEXT "; " + WindowsVersion() +
         "; check: " + ProgramOnSystemText(kThisProgramMachine, system) + "; " + ShellText(system, listView) +
         "; code page " + std::to_string(::GetACP()) + "; primary display " + std::to_string(physical.width) + "x" +
         std::to_string(physical.height) + " physical, " + std::to_string(logicalWidth) + "x" +
         std::to_string(logicalHeight) + " as this check sees it (scale " + scale + ")";
}

}  // namespace pelmora::check
