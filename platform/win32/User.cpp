#include "platform/win32/User.h"

#include "platform/qt/Backend.h"
#include "platform/win32/CodePage.h"

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT /*type*/) {
    // Only MB_OK boxes are used; any other type still shows the OK button.
    qtbackend::ShowMessageBox(CodePageToUtf8(text ? text : "", AnsiCodePage),
                              CodePageToUtf8(caption ? caption : "", AnsiCodePage));
    return IDOK;
}
