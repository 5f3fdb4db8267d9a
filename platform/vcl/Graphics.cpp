/*
 * Resolves colour values at the moment of drawing, so a brush holding a system colour paints with
 * whatever the system uses then.
 */
#include "platform/vcl/Graphics.h"

#include "platform/GdiScope.h"
#include "platform/win32/User.h"

COLORREF ColorToRGB(TColor color) {
    if (color < 0) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color) & 0x00FFFFFF;
}

void TFont::Assign(const TFont& other) {
    name_ = other.name_;
    size_ = other.size_;
    color_ = other.color_;
    style_ = other.style_;
    // OnChange is not copied; this font's own listener hears once.
    Changed();
}

void TCanvas::FillRect(const RECT& rect) { FillSolidRect(GetHandle(), rect, ColorToRGB(Brush.Color)); }
