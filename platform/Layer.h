// The layer's own functions, which Win32 does not have: how the class
// library makes window handles, what a test reads or sets about the screen
// and the GDI tables, and how a program links its icons in.
#pragma once

#include <cstddef>

#include "platform/Forward.h"
#include "platform/Method.h"
#include "platform/win32/Windows.h"

// Windows of the layer: a handle, its window procedure, and the toolkit
// window that shows it (none for a window that is never shown, such as the
// application's own). The class library creates and destroys them.
using TWindowProcedure = TMethod<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
HWND CreateWindowHandle(TWindowProcedure procedure, NativeWindow* widget);
void DestroyWindowHandle(HWND window);

// Whether the window is kept above others (what SetWindowPos last set).
BOOL IsWindowTopmost(HWND window);

// The screen's logical resolution is the toolkit's primary screen's (96 when
// no screen is known). A program or a test may set it instead; a negative
// value gives the decision back to the toolkit.
void SetScreenPixelsPerInch(int logPixelsX, int logPixelsY);

// Live pens, brushes and fonts, for leak checks.
int GdiObjectCount();

// Adds one image (PNG bytes, which must stay valid) to the program's icon
// resource of that name, as linking a compiled resource does; the images of
// a name make one icon group.
void AddIconResource(const char* name, const unsigned char* png, std::size_t size);

// Whether the bytes decode whole as a PNG image of that width and height,
// as LoadIcon would read them. The toolkit's complaints about a damaged
// image are not printed: the answer says it.
bool IsPngImageOfSize(const unsigned char* png, std::size_t size, int width, int height);
