#include "platform/win32/User.h"

#include "platform/qt/Backend.h"
#include "platform/win32/CodePage.h"

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT /*type*/) {
    // Only MB_OK boxes are used; any other type still shows the OK button.
    qtbackend::ShowMessageBox(CodePageToUtf8(text ? text : "", AnsiCodePage),
                              CodePageToUtf8(caption ? caption : "", AnsiCodePage));
    return IDOK;
}

int GetSystemMetrics(int index) {
    // The smallest size a user can drag a sizeable window to, as a caption
    // with its buttons needs on Windows: a window never gets smaller, so
    // that it stays visible and can be grabbed again.
    switch (index) {
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    default: return 0;
    }
}
