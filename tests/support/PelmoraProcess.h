#pragma once

// Drives the real pelmora.exe from a Windows test, through window messages only: starts
// a copy of it in a private folder (so that its Data folder is the test's own), finds
// its window and controls, reads the grid with the list view's own requests through
// memory reserved in pelmora's process, presses its buttons with mouse clicks, and
// answers its message boxes. The program is closed when the object goes.

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/WindowsProcess.h"

namespace test_support {

// A message box that the program showed, as the test found and answered it.
struct ShownMessage {
  std::wstring caption;
  std::wstring text;
  // The buttons' texts in window order ("OK", "キャンセル", ...).
  std::vector<std::wstring> buttons;
};

class PelmoraProcess {
 public:
  // Copies pelmora.exe into folder (under the given file name) and starts it there; a
  // test that wants slot files in place at the start writes them into folder\Data first.
  // Throws when the program does not start or its window does not appear.
  PelmoraProcess(const std::wstring& folder, const std::wstring& fileName = L"pelmora.exe");
  // Starts an executable where it stands (an unpacked release, for instance), with
  // workingFolder as its current folder; its Data folder is the one beside it.
  struct InPlace {
    std::wstring executable;
    std::wstring workingFolder;
  };
  explicit PelmoraProcess(const InPlace& start);
  ~PelmoraProcess();
  PelmoraProcess(const PelmoraProcess&) = delete;
  PelmoraProcess& operator=(const PelmoraProcess&) = delete;

  // The running program, for waiting on it and for memory reserved in it.
  HANDLE Process() const { return process_.get(); }
  // The thread that runs the window (its focus, for instance).
  DWORD ThreadId() const { return threadId_; }
  HWND Form() const { return form_; }
  HWND SaveButton() const { return controls_[kSave]; }
  HWND Grid() const { return controls_[kGrid]; }
  HWND LoadButton() const { return controls_[kLoad]; }
  HWND EndButton() const { return controls_[kEnd]; }
  HWND Header() const { return header_; }
  const std::wstring& DataFolder() const { return dataFolder_; }
  // The file of a slot (1 to 100) in that folder.
  std::wstring SlotFile(int slot) const;

  // A grid cell's text; row 0 is the header.
  std::wstring CellText(int column, int row) const;
  // The selected row, 1 to 100 (0 when none is selected).
  int SelectedRow() const;
  // Moves the selection to a row with the cursor keys (Home, then Down).
  void SelectRowByKeyboard(int row) const;

  // Clicks a button with the mouse and waits until the program has handled the click,
  // answering every message box it shows with OK; returns the boxes in order.
  std::vector<ShownMessage> Press(HWND button) const;

  // Waits for the program's end after its window was closed; empty when it did not end.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs = 20000) const;

  // The program's executable, from the build.
  static std::wstring Executable();

 private:
  void Start(const std::wstring& executable, const std::wstring& workingFolder);
  void FindWindows();
  // Reads a message box and closes it with OK.
  static ShownMessage Answer(HWND box);
  HWND OpenMessageBox() const;

  std::wstring dataFolder_;
  UniqueHandle process_;
  DWORD processId_ = 0;
  DWORD threadId_ = 0;
  HWND form_ = nullptr;
  // The form's children in window order, which is the tab order.
  enum Control { kSave, kGrid, kLoad, kEnd, kControlCount };
  std::array<HWND, kControlCount> controls_{};
  HWND header_ = nullptr;
};

}  // namespace test_support
