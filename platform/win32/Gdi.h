// Device contexts and their capabilities.
#pragma once

#include "platform/win32/Windows.h"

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
