#include "desktop/ListViewTargetWin32.h"

#include "desktop/Bitness.h"
#include "desktop/MappedBufferWin32.h"
#include "platform/SystemFunctionsWin32.h"
#include "platform/UniqueHandleWin32.h"

namespace pelmora {

const ItemRecordLayout& NativeRecordLayout() {
  return ItemRecordFor(sizeof(void*) == 8 ? ProcessBits::Bits64 : ProcessBits::Bits32);
}

Machine SystemMachine() { return NativeMachine(kThisProgramMachine, MachineOf(GetCurrentProcess())); }

ProcessBitness BitnessOf(DWORD processId) {
  // A handle of its own, with the one right the question needs: the buffer's handle
  // keeps exactly the memory rights.
  const UniqueHandle query = OpenProcessToQuery(processId);
  const MachineAnswer answer = query != nullptr ? MachineOf(query.get()) : MachineAnswer{};
  return {RecordBitsOf(answer, SystemMachine()), answer.told};
}

const ItemRecordLayout& ListViewRecordLayout(DWORD processId) { return ItemRecordFor(BitnessOf(processId).bits); }

ExchangeWay SystemExchangeWay(std::int32_t platformId) {
  // Only a system that says it is of the 95 family is asked.
  return ExchangeWayFor(platformId, platformId != kWindows95Family || ReservesMemoryInOtherProcesses());
}

ListViewTarget TargetOf(HWND window, ExchangeWay way) {
  ListViewTarget target;
  target.window = window;
  if (way == ExchangeWay::Mapping) {
    // The list views this way serves address the same view: the shell of the Windows 95
    // family, which is 32-bit like this program there, or a list view of this process.
    target.record = &NativeRecordLayout();
    target.openBuffer = &MappedBuffer::Open;
    target.labelBytes = static_cast<std::size_t>(kLabelTextCapacity) - 1;
    target.answersInUtf16 = false;
    return target;
  }
  // Stays 0 for no window, and then no process opens.
  GetWindowThreadProcessId(window, &target.processId);
  target.record = &ListViewRecordLayout(target.processId);
  return target;
}

}  // namespace pelmora
