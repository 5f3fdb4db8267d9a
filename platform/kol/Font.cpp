#include "platform/kol/Font.h"

namespace kol {

std::uint8_t TFont::FontStyle() const {
    std::uint8_t style = 0;
    if (FontWeight >= 700) style |= fsBold;
    if (FontItalic) style |= fsItalic;
    if (FontUnderline) style |= fsUnderline;
    if (FontStrikeOut) style |= fsStrikeOut;
    return style;
}

void TFont::SetFontStyle(std::uint8_t style) {
    if (style == FontStyle()) return;
    if (style & fsBold) {
        if (FontWeight < 700) FontWeight = 700;
    } else if (FontWeight >= 700) {
        FontWeight = 0;
    }
    FontItalic = (style & fsItalic) != 0;
    FontUnderline = (style & fsUnderline) != 0;
    FontStrikeOut = (style & fsStrikeOut) != 0;
}

TFont* NewFont() { return new TFont(); }

}  // namespace kol
