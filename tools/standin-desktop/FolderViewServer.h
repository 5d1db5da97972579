#pragma once

// The stand-in desktop's folder view as the shell serves it over COM: a ShellWindows
// object whose FindWindowSW finds the desktop's browser, the browser's active view, the
// view's IFolderView over the list view, and the folder that names the items. A program
// in another process reaches it as it reaches Explorer's desktop:
//
//   CoCreateInstance(CLSID_ShellWindows) -> FindWindowSW(SWC_DESKTOP) -> IServiceProvider
//   -> QueryService(SID_STopLevelBrowser, IShellBrowser) -> QueryActiveShellView
//   -> IFolderView (ItemCount, Item, Items, GetItemPosition, SelectAndPositionItems, ...)
//   -> GetFolder(IShellFolder) -> GetDisplayNameOf
//
// The view also answers IFolderView2's folder flags, whose automatic arrangement is the
// list view's LVS_AUTOARRANGE, and IShellView::Refresh, which puts the items back where
// the desktop's record says.
//
// Everything runs on the desktop's UI thread, a single-threaded apartment: the message
// loop dispatches the calls of other processes there, as it does in Explorer.

#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <optional>
#include <string>

#include <wrl/client.h>

#include "standin/StandInProtocol.h"

// What the folder view asks of the desktop it serves.
class FolderViewHost {
 public:
  // The desktop's top-level window (Progman), or null without one.
  virtual HWND TopLevelWindow() const = 0;
  // The window that holds the list view ("SHELLDLL_DefView" where there is one).
  virtual HWND ViewWindow() const = 0;
  virtual HWND ListView() const = 0;
  // Where the list view's item lParam holds a stable id, the item's index now; -1: none.
  virtual int IndexOfItemId(std::uint32_t id) const = 0;
  virtual std::optional<std::uint32_t> ItemIdAt(int index) const = 0;
  virtual std::wstring ItemText(int index) const = 0;
  // Moves an item as a move through the folder view does: kept in the desktop's record
  // of positions and logged.
  virtual bool MoveItemThroughFolderView(int index, POINT point) = 0;
  // Puts every item back where the record says, as a refresh of the desktop does.
  virtual void RestoreRecordedPositions() = 0;
  // Called before each IFolderView, IShellFolder or IEnumIDList method runs, and after it
  // answered.
  virtual void BeforeFolderViewCall() = 0;
  virtual void AfterFolderViewCall() = 0;
  // Counts one answered request for item IDs, of the kind that the member names.
  virtual void CountIdRequest(int StandInIdRequests::*kind) = 0;
  // Whether SelectAndPositionItems refuses to move anything (E_NOTIMPL).
  virtual bool FolderViewRefusesMoves() const = 0;
  // Whether Items refuses to enumerate the items (E_NOTIMPL), as Wine's own view does.
  virtual bool FolderViewRefusesItems() const = 0;

 protected:
  ~FolderViewHost() = default;
};

// The class object that CoRegisterClassObject registers: it hands every caller the same
// ShellWindows object. The host must outlive every object made from it.
Microsoft::WRL::ComPtr<IClassFactory> MakeShellWindowsFactory(FolderViewHost& host);

// A class object registered for other processes while the object lives.
class ClassObjectRegistration {
 public:
  ClassObjectRegistration() = default;
  ClassObjectRegistration(const ClassObjectRegistration&) = delete;
  ClassObjectRegistration& operator=(const ClassObjectRegistration&) = delete;
  ~ClassObjectRegistration() { Revoke(); }

  HRESULT Register(const CLSID& clsid, IUnknown* classObject);
  void Revoke();

 private:
  DWORD cookie_ = 0;
};
