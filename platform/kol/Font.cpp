/*
 * Keeps a font description in public fields and turns it into a GDI font only when Handle is
 * called. Nothing signals a change to a field; Handle instead compares the current description
 * with the one its font was made from. The object owns that font and deletes it on replacement or
 * destruction.
 */
#include "platform/kol/Font.h"

#include <algorithm>
#include <cstring>

namespace kol {

namespace {

// Compares the fields that Describe fills; one added there must be added here too, or changing it
// would leave the old font in use.
bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

}  // namespace

// handle_ stays 0 in the copy, so two objects never delete the same GDI font.
TFont::TFont(const TFont& other)
    : FontName(other.FontName),
      FontHeight(other.FontHeight),
      FontWeight(other.FontWeight),
      FontItalic(other.FontItalic),
      FontUnderline(other.FontUnderline),
      FontStrikeOut(other.FontStrikeOut),
      FontCharset(other.FontCharset),
      Color(other.Color) {}

TFont& TFont::operator=(const TFont& other) {
    if (this != &other) {
        FontName = other.FontName;
        FontHeight = other.FontHeight;
        FontWeight = other.FontWeight;
        FontItalic = other.FontItalic;
        FontUnderline = other.FontUnderline;
        FontStrikeOut = other.FontStrikeOut;
        FontCharset = other.FontCharset;
        Color = other.Color;
    }
    return *this;  // the handle follows the new description on its next use
}

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
    if (handle_) DeleteObject(handle_);
    handle_ = 0;
}

LOGFONTA TFont::Describe() const {
    LOGFONTA lf;
    lf.lfHeight = FontHeight;
    lf.lfWeight = FontWeight;
    lf.lfItalic = FontItalic ? 1 : 0;
    lf.lfUnderline = FontUnderline ? 1 : 0;
    lf.lfStrikeOut = FontStrikeOut ? 1 : 0;
    lf.lfCharSet = FontCharset;
    // The face name is cut to what GDI keeps.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(FontName.Length()), LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, FontName.c_str(), length);
    return lf;
}

HFONT TFont::Handle() {
    LOGFONTA wanted = Describe();
    // Color is not compared, so changing it alone keeps the handle; any other change ends the old
    // handle's life here.
    if (handle_ && SameFont(wanted, made_)) return handle_;
    FreeHandle();
    // A failed creation leaves 0, so the next call tries again.
    handle_ = CreateFontIndirectA(&wanted);
    made_ = wanted;
    return handle_;
}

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
    // A weight of 900 stays 900 when bold is set; 400 goes to 700, and clearing bold then gives 0,
    // not 400.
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
