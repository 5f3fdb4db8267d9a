// Colours, fonts and canvases of the class library.
#pragma once

#include <cstdint>

#include "platform/AnsiString.h"
#include "platform/Method.h"
#include "platform/win32/Gdi.h"

// 0x00BBGGRR, or a system colour: high byte 0xFF, system colour index in
// the low byte.
using TColor = std::int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;

// The RGB colour of a colour value: system colours resolve to the system's
// current colour for their index.
COLORREF ColorToRGB(TColor color);

// Font style bits.
using TFontStyles = std::uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

class TFont {
public:
    const AnsiString& Name() const { return name_; }
    std::int32_t Size() const { return size_; }  // points
    TColor Color() const { return color_; }
    TFontStyles Style() const { return style_; }
    void SetName(const AnsiString& name) {
        name_ = name;
        Changed();
    }
    void SetSize(std::int32_t size) {
        size_ = size;
        Changed();
    }
    void SetColor(TColor color) {
        color_ = color;
        Changed();
    }
    void SetStyle(TFontStyles style) {
        style_ = style;
        Changed();
    }
    void Assign(const TFont& other);

    // Told when the font changes, by whoever shows it.
    TMethod<void()> OnChange;

private:
    void Changed() const {
        if (OnChange) OnChange();
    }
    AnsiString name_ = "MS Sans Serif";
    std::int32_t size_ = 8;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
};

class TBrush {
public:
    TColor Color = clWhite;
};

// Draws on a device context that somebody else provides (a paint message's,
// a bitmap's).
class TCanvas {
public:
    virtual ~TCanvas() = default;
    // Set while somebody lends the canvas a device context.
    HDC Handle = 0;
    HDC GetHandle() { return Handle; }
    TBrush Brush;
    // Fills the rectangle with the brush colour.
    void FillRect(const RECT& rect);
};

// Lends a device context to a canvas for a scope, as a paint message's is
// lent for the whole paint handler; the canvas has its old one again at the
// end, also when the scope ends with an exception.
class TCanvasLoan {
public:
    TCanvasLoan(TCanvas& canvas, HDC dc) : canvas_(canvas), previous_(canvas.Handle) { canvas.Handle = dc; }
    ~TCanvasLoan() { canvas_.Handle = previous_; }
    TCanvasLoan(const TCanvasLoan&) = delete;
    TCanvasLoan& operator=(const TCanvasLoan&) = delete;

private:
    TCanvas& canvas_;
    HDC previous_;
};
