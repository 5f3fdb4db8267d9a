// GDI: device contexts, their capabilities, pens, brushes, fonts, figures
// and text.
#pragma once

#include "platform/win32/Windows.h"

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;

// The device context of a window's client area, or of the whole screen when
// the window is 0. Each call returns a new handle; give it back with
// ReleaseDC. Returns 0 for a window handle that is not valid.
//
// What is drawn on a window's device context shows on the window at once,
// over what the window painted last; the window's next repaint may cover
// it. The screen's device context draws nothing.
HDC GetDC(HWND window);

// Gives back a device context from GetDC: 1 when released, 0 when the handle
// is not a device context of that window.
int ReleaseDC(HWND window, HDC dc);

// LOGPIXELSX and LOGPIXELSY: the logical pixels per inch of the device.
// Windows, bitmaps and the screen have the screen's. Other indexes, and
// handles that are not device contexts, give 0.
int GetDeviceCaps(HDC dc, int index);

// Pen styles of CreatePen.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Stock objects of GetStockObject.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Object types of GetCurrentObject.
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;

// A pen of the colour. Width 0 and 1 draw one pixel wide, a negative width
// is its absolute value; a wider PS_SOLID pen is centred on the outline of a
// figure (an even width has its extra pixel on the left and top), a
// PS_INSIDEFRAME pen keeps within the figure's bounding box. One-pixel
// PS_DASH, PS_DOT, PS_DASHDOT and PS_DASHDOTDOT pens draw Windows' lengths
// (18 on 6 off; 3 and 3; 9, 6, 3, 6; 9, 3, 3, 3, 3, 3), their gaps in the
// background colour under OPAQUE; wider ones are solid. PS_NULL gives the
// stock null pen, an unknown style a solid pen.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// Stock objects always exist: DeleteObject leaves them alone and they are
// not counted by GdiObjectCount. Returns 0 for an unknown index.
HGDIOBJ GetStockObject(int index);
// Deletes a pen, brush or font. A pen or brush that a device context holds
// (or a saved state of one) draws on until none holds it, then goes; a font
// goes at once and the device context draws with its default font.
BOOL DeleteObject(HGDIOBJ object);
// Selects a pen, brush or font into the device context and returns the one
// of the same kind that it replaces; 0 for a bad device context or object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The pen, brush or font selected into the device context; 0 when none.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// Character sets.
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE GREEK_CHARSET = 161;
inline constexpr BYTE TURKISH_CHARSET = 162;
inline constexpr BYTE VIETNAMESE_CHARSET = 163;
inline constexpr BYTE HEBREW_CHARSET = 177;
inline constexpr BYTE ARABIC_CHARSET = 178;
inline constexpr BYTE BALTIC_CHARSET = 186;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE THAI_CHARSET = 222;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;
inline constexpr BYTE OEM_CHARSET = 255;

// Font weights.
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;

inline constexpr int LF_FACESIZE = 32;

// A font description. lfHeight: negative is the character height (the em
// size) in pixels, positive the cell height (ascent plus descent), 0 the
// default of 16 pixels of cell height. The face is matched by the system's
// font configuration; a missing face is substituted.
struct LOGFONTA {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};  // ANSI, 0-terminated
};

// Returns 0 without a description or before the toolkit application exists.
HFONT CreateFontIndirectA(const LOGFONTA* font);

// Background modes: text cells are filled with the background colour
// (OPAQUE) or left as they are (TRANSPARENT).
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Each returns the previous setting; 0 (CLR_INVALID for colours) for a bad
// device context or mode. A device context starts OPAQUE, with black text
// on white.
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);

// A rectangle with rounded corners, outlined with the selected pen and filled
// with the selected brush. Right and bottom are excluded, as for FillRect; the
// corners are quarters of an ellipse of width by height, square when either is
// 2 or less. One pixel wide or high, it is a line of the pen.
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);

// One line of text in the selected font and the text colour, with the
// top-left corner of its cell at (x, y). The bytes are decoded with the code
// page of the font's character set (the default character set uses the
// layer's ANSI code page).
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);

struct SIZE {
    LONG cx = 0, cy = 0;
};

// The size of one line of text in the selected font: its advance and its
// cell height. Needs no painter, so the screen's device context measures
// too. FALSE for a bad device context or length.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
// Fills the rectangle, right and bottom edges excluded. Returns 0 for a bad
// device context or brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

struct POINT {
    LONG x = 0, y = 0;
};

// Saves the state of a device context (origin, clipping, selected objects,
// background mode and colours);
// RestoreDC with the number SaveDC gave, or -1 for the last one.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
// Moves the origin by (x, y); the old origin goes to *previous when given.
BOOL OffsetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
// Narrows the clipping region to the rectangle, in logical coordinates.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
