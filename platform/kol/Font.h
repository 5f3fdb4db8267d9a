// The object library's font object: a description that a device context can
// select (face, height in pixels, weight and style, character set, colour).
#pragma once

#include <cstdint>

#include "platform/AnsiString.h"
#include "platform/win32/Gdi.h"

namespace kol {

// Style bits, in the order of the object library's style set.
inline constexpr std::uint8_t fsBold = 1;
inline constexpr std::uint8_t fsItalic = 2;
inline constexpr std::uint8_t fsUnderline = 4;
inline constexpr std::uint8_t fsStrikeOut = 8;

class TFont {
public:
    TFont() = default;
    // A copy describes the same font and makes its own handle.
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);
    ~TFont();

    AnsiString FontName;
    // Pixels; negative is the character height, positive the cell height,
    // 0 the device's default.
    std::int32_t FontHeight = 0;
    // 0 is the default weight, 400 normal, 700 bold.
    std::int32_t FontWeight = 0;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikeOut = false;
    std::uint8_t FontCharset = 1;  // DEFAULT_CHARSET
    std::uint32_t Color = 0;       // platform colour value

    // The style set as bits: bold when the weight is 700 or more.
    std::uint8_t FontStyle() const;
    // Sets the style. Unchanged bits change nothing; bold raises a weight
    // below 700 to 700, not bold drops a weight of 700 or more to the
    // default; the other bits set italic, underline and strike-out.
    void SetFontStyle(std::uint8_t style);

    // The font as a GDI font for SelectObject, owned by this object. Made on
    // first use and made again when the description has changed since;
    // 0 when the platform cannot make fonts (no toolkit application yet).
    HFONT Handle();

private:
    LOGFONTA Describe() const;
    void FreeHandle();

    HFONT handle_ = 0;
    LOGFONTA made_{};  // what handle_ was made from
};

// A font with the library's defaults.
TFont* NewFont();

}  // namespace kol
