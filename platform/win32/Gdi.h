// GDI: device contexts, their capabilities, brushes and fills.
#pragma once

#include "platform/win32/Windows.h"

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

using HBRUSH = HGDIOBJ;

// The device context of a window's client area, or of the whole screen when
// the window is 0. Each call returns a new handle; give it back with
// ReleaseDC. Returns 0 for a window handle that is not valid.
HDC GetDC(HWND window);

// Gives back a device context from GetDC: 1 when released, 0 when the handle
// is not a device context of that window.
int ReleaseDC(HWND window, HDC dc);

// LOGPIXELSX and LOGPIXELSY: the logical pixels per inch of the device.
// Other indexes, and handles that are not device contexts, give 0.
int GetDeviceCaps(HDC dc, int index);

// The screen's logical resolution is the toolkit's primary screen's (96 when
// no screen is known). A program or a test may set it instead; a negative
// value gives the decision back to the toolkit.
void SetScreenPixelsPerInch(int logPixelsX, int logPixelsY);

HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);
// Fills the rectangle, right and bottom edges excluded. Returns 0 for a bad
// device context or brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

struct POINT {
    LONG x = 0, y = 0;
};

// Saves the state of a device context (origin, clipping, selected objects);
// RestoreDC with the number SaveDC gave, or -1 for the last one.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
// Moves the origin by (x, y); the old origin goes to *previous when given.
BOOL OffsetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
// Narrows the clipping region to the rectangle, in logical coordinates.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

// Live pens, brushes and fonts, for leak checks.
int GdiObjectCount();
