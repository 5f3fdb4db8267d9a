// Scope guards for GDI: what a scope creates, selects, saves or takes is
// given back when the scope ends, however it ends. Guards declared one after
// another give back in the reverse order, as hand-written code would.
//
//   TGdiObject pen(CreatePen(PS_SOLID, 1, color));
//   TGdiSelection usePen(dc, pen);
//   RoundRect(dc, ...);  // then the old pen goes back, then the pen goes
#pragma once

#include "platform/win32/Gdi.h"

// A pen, brush or font that the scope created, deleted at its end. 0 and
// stock objects are left alone, as DeleteObject leaves them.
class TGdiObject {
public:
    explicit TGdiObject(HGDIOBJ object) : object_(object) {}
    ~TGdiObject() {
        if (object_) DeleteObject(object_);
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    operator HGDIOBJ() const { return object_; }

private:
    HGDIOBJ object_;
};

// An object selected into a device context for the scope; the object it
// replaced is selected back at the end.
class TGdiSelection {
public:
    TGdiSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~TGdiSelection() {
        if (previous_) SelectObject(dc_, previous_);
    }
    TGdiSelection(const TGdiSelection&) = delete;
    TGdiSelection& operator=(const TGdiSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// The state of a device context (origin, clipping, selections) saved for the
// scope and restored at its end.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~TSavedDC() {
        if (saved_) RestoreDC(dc_, saved_);
    }
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC dc_;
    int saved_;
};

// The device context of a window (of the screen for window 0), taken for the
// scope and released at its end.
class TWindowDC {
public:
    explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~TWindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    operator HDC() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Fills the rectangle, right and bottom excluded, with a solid colour through
// a brush made for this one fill.
inline void FillSolidRect(HDC dc, const RECT& rect, COLORREF color) {
    TGdiObject brush(CreateSolidBrush(color));
    FillRect(dc, &rect, brush);
}
