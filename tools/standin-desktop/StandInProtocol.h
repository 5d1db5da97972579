#pragma once

// How a test talks to the stand-in desktop. The stand-in keeps a message-only window of
// this class (never found by a search among the top-level windows) that answers these
// requests, sent with SendMessage so that the answer is there when the call returns.

#include <windows.h>

inline constexpr wchar_t kStandInControlClass[] = L"PelmoraStandInControl";

// Writes the dump file named by --dump: the list view's handle, the messages received
// from other programs, every item's position and label, and the move and label-request
// logs. Answers 1 when the file was written.
inline constexpr UINT kStandInWriteDump = WM_APP + 1;
// Forgets the message counts and the logs.
inline constexpr UINT kStandInResetLog = WM_APP + 2;
// Puts item wParam at the point packed in lParam (16-bit x and y, MAKELPARAM) without
// logging it, as a user dragging the icon would. Answers 1 when the list view agreed.
inline constexpr UINT kStandInPlaceIcon = WM_APP + 3;

// Exit codes besides 0.
inline constexpr int kStandInBadArguments = 2;
inline constexpr int kStandInBadIconFile = 3;
inline constexpr int kStandInDesktopExists = 4;
inline constexpr int kStandInWindowFailed = 5;
