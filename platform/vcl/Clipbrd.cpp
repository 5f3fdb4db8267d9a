/*
 * Passes plain text between AnsiString and the toolkit's clipboard, converting between
 * AnsiCodePage and UTF-8 in each direction.
 */
#include "platform/vcl/Clipbrd.h"

#include "platform/qt/Backend.h"
#include "platform/win32/CodePage.h"

AnsiString TClipboard::AsText() const { return AnsiString(Utf8ToCodePage(qtbackend::ClipboardText(), AnsiCodePage)); }

void TClipboard::SetAsText(const AnsiString& text) {
    qtbackend::SetClipboardText(CodePageToUtf8(text.view(), AnsiCodePage));
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
