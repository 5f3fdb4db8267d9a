// user32: message boxes, windows and their messages, window positions,
// system colours, icons.
#pragma once

#include "platform/win32/Gdi.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Windows.h"

// Shows a modal message box and returns the button that closed it. The text
// and caption are ANSI bytes in the layer's code page (Windows-1251). With
// MB_OK the box has the OK button only and returns IDOK.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// FALSE for a handle that is no window (any more).
BOOL IsWindow(HWND window);

// Calls the window procedure and returns its result; 0 for a bad handle.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_TOPMOST = 0xFFFFFFFFu;    // (HWND)-1
inline constexpr HWND HWND_NOTOPMOST = 0xFFFFFFFEu;  // (HWND)-2
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;

// Moves, sizes, raises or pins a top-level window. HWND_TOPMOST keeps it
// above other windows, HWND_NOTOPMOST releases it; without SWP_NOACTIVATE
// the window is also activated.
// The window's rectangle on the screen with its frame: the decorations the
// window manager gives a top-level window (or will give it, once shown).
BOOL GetWindowRect(HWND window, RECT* rect);

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNTEXT = 18;
// The system's current colour of a system colour index, 0x00BBGGRR.
DWORD GetSysColor(int index);

// The program's own module.
inline constexpr HINSTANCE HInstance = 1;
// An icon from the program's resources by name; 0 when there is none.
HICON LoadIcon(HINSTANCE instance, const char* name);

inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXMAXTRACK = 59;
inline constexpr int SM_CYMAXTRACK = 60;
// The size of the rectangle around every screen.
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
// Metrics of the system; 0 for an index the layer does not know.
int GetSystemMetrics(int index);

// Screens. A monitor handle stands for a screen while the set of screens
// stays as it is.
using HMONITOR = HANDLE;
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;  // the whole screen, in desktop coordinates
    RECT rcWork;     // the part that windows may take: without panels and docks
    DWORD dwFlags = 0;
};

// The screen that holds the largest part of the rectangle; when none holds
// any of it, 0, the primary screen or the nearest screen, as flags asks.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// FALSE for a handle that is no screen (any more) or a wrong cbSize.
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);
