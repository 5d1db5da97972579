#pragma once

// How a test talks to the stand-in desktop. The stand-in keeps a message-only window of
// this class (never found by a search among the top-level windows) that answers these
// requests, sent with SendMessage so that the answer is there when the call returns.

#include <windows.h>

#include <cstdint>

inline constexpr wchar_t kStandInControlClass[] = L"PelmoraStandInControl";

// Writes the dump file named by --dump: the list view's handle, the messages received
// from other programs, every item's position and label, the move and label-request
// logs, the folder-view calls answered and the moves made through the folder view, and
// the desktop's own record of positions. Answers 1 when the file was written.
inline constexpr UINT kStandInWriteDump = WM_APP + 1;
// Forgets the message counts and the logs (the folder view's too).
inline constexpr UINT kStandInResetLog = WM_APP + 2;
// Puts item wParam at the point packed in lParam (16-bit x and y, MAKELPARAM) without
// logging it, as a user dragging the icon would; the desktop's record keeps the place.
// Answers 1 when the list view agreed.
inline constexpr UINT kStandInPlaceIcon = WM_APP + 3;
// Puts every icon back where the desktop's record of positions says, as a refresh (F5)
// or a restart of the shell does on Windows 10 and 11: moves that other programs sent
// straight to the list view are undone. Answers 1.
inline constexpr UINT kStandInRefresh = WM_APP + 4;

// List-view requests of other programs that the stand-in counted, as the dump gives them.
struct StandInReceived {
  int getItemCount = 0;
  // LVM_GETITEMA and LVM_GETITEMW together.
  int getItem = 0;
  int getItemPosition = 0;
  // LVM_SETITEMPOSITION and LVM_SETITEMPOSITION32 together.
  int setItemPosition = 0;
};

// A move made through the folder view (IFolderView::SelectAndPositionItems): the item's
// index then and the point asked for.
struct StandInFolderViewMove {
  int index = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The folder view's requests for item IDs that the stand-in answered: one item's ID by its
// index (IFolderView::Item), an enumeration of all of them (IFolderView::Items, refused
// ones included) and the enumerations' calls for the next IDs (IEnumIDList::Next).
struct StandInIdRequests {
  int item = 0;
  int items = 0;
  int next = 0;
};

// The class that the stand-in registers as a local server for its folder view (unless
// --no-folder-view). The test prefixes make CLSID_ShellWindows "treat as" this class, so
// that CoCreateInstance(CLSID_ShellWindows) reaches the stand-in rather than Wine's
// explorer: {D8A723BE-CB29-44A7-8020-A9AB712C3B42}.
inline constexpr CLSID kStandInShellWindowsClsid = {
    0xD8A723BE, 0xCB29, 0x44A7, {0x80, 0x20, 0xA9, 0xAB, 0x71, 0x2C, 0x3B, 0x42}};
// The class of the proxy/stub DLL (tools/shell-proxy) that the test prefixes register
// for IFolderView and IShellFolder: {B439523E-257A-40A4-92DA-4295E22B4935}.
inline constexpr CLSID kStandInShellProxyClsid = {
    0xB439523E, 0x257A, 0x40A4, {0x92, 0xDA, 0x42, 0x95, 0xE2, 0x2B, 0x49, 0x35}};

// The stand-in's item IDs: one item of kStandInItemIdBytes bytes (its USHORT length,
// this magic number, the item's 32-bit id, all little-endian), then the two zero bytes
// that end the list. An item keeps its id while others come and go.
inline constexpr std::uint16_t kStandInItemIdBytes = 10;
inline constexpr std::uint32_t kStandInItemIdMagic = 0x314E5350;  // "PSN1"

// A named event that ends a hang (--hang-after, --folder-view-hang-after) at once: the
// test support sets it before it asks the stand-in to close, so that a hung stand-in
// still ends by itself and revokes its folder view's class. Wine 8 keeps the class of a
// process that was killed registered, and hands it out, dead, to later callers.
inline constexpr wchar_t kStandInStopHangingEvent[] = L"PelmoraStandInStopHanging";

// The stand-in's command-line options (their meaning: the stand-in's usage), spelled once
// for the stand-in that reads them and the test support that writes them.
inline constexpr wchar_t kStandInOptionIcons[] = L"--icons";
inline constexpr wchar_t kStandInOptionTitle[] = L"--title";
inline constexpr wchar_t kStandInOptionDump[] = L"--dump";
inline constexpr wchar_t kStandInOptionNoDefView[] = L"--no-defview";
inline constexpr wchar_t kStandInOptionTopLevelListView[] = L"--toplevel-listview";
inline constexpr wchar_t kStandInOptionWorkerWindow[] = L"--workerw";
inline constexpr wchar_t kStandInOptionNoWindow[] = L"--no-window";
inline constexpr wchar_t kStandInOptionQuiet[] = L"--quiet";
inline constexpr wchar_t kStandInOptionAutoArrange[] = L"--auto-arrange";
inline constexpr wchar_t kStandInOptionLabelsElsewhere[] = L"--labels-elsewhere";
inline constexpr wchar_t kStandInOptionNoFolderView[] = L"--no-folder-view";
inline constexpr wchar_t kStandInOptionFolderViewRefusesMoves[] = L"--folder-view-refuses-moves";
inline constexpr wchar_t kStandInOptionFolderViewRenamesFirst[] = L"--folder-view-renames-first";
inline constexpr wchar_t kStandInOptionFolderViewRefusesItems[] = L"--folder-view-refuses-items";
inline constexpr wchar_t kStandInOptionHangAfter[] = L"--hang-after";
inline constexpr wchar_t kStandInOptionRemoveAfter[] = L"--remove-after";
inline constexpr wchar_t kStandInOptionFolderViewHangAfter[] = L"--folder-view-hang-after";
inline constexpr wchar_t kStandInOptionEndAfter[] = L"--end-after";
inline constexpr wchar_t kStandInOptionFolderViewEndAfter[] = L"--folder-view-end-after";

// Exit codes besides 0.
inline constexpr int kStandInBadArguments = 2;
inline constexpr int kStandInBadIconFile = 3;
inline constexpr int kStandInDesktopExists = 4;
inline constexpr int kStandInWindowFailed = 5;
// COM could not start, or the folder view's class could not be registered.
inline constexpr int kStandInComFailed = 6;
// Ended in the middle of a request, as --end-after and --folder-view-end-after ask.
inline constexpr int kStandInEndedMidRequest = 7;
