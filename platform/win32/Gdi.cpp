/*
 * Hands out screen device contexts as entries of one shared handle table. GetDC adds an entry,
 * GetDeviceCaps answers only while it exists, and ReleaseDC removes it, so each successful GetDC
 * needs a release.
 */
#include "platform/win32/Gdi.h"

#include "platform/qt/Backend.h"
#include "platform/win32/HandleTable.h"

namespace {

struct DeviceContext {
    HWND window;  // 0: the screen
};

HandleTable<DeviceContext>& DeviceContexts() {
    static HandleTable<DeviceContext> table;
    return table;
}

int screenDpiX = -1;
int screenDpiY = -1;

int ScreenDpi(int overridden, int fromToolkit) {
    // An override of 0 counts too; only a negative one gives way to the toolkit's figure.
    if (overridden >= 0) return overridden;
    return fromToolkit > 0 ? fromToolkit : 96;
}

}  // namespace

HDC GetDC(HWND window) {
    if (window != 0) return 0;  // windows get their device contexts with the windowing layer
    return DeviceContexts().Add({window});
}

int ReleaseDC(HWND window, HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    // A mismatched window leaves the handle in the table, still usable.
    if (!context || context->window != window) return 0;
    DeviceContexts().Remove(dc);
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!DeviceContexts().Find(dc)) return 0;
    switch (index) {
    case LOGPIXELSX: return ScreenDpi(screenDpiX, qtbackend::ScreenLogicalDpiX());
    case LOGPIXELSY: return ScreenDpi(screenDpiY, qtbackend::ScreenLogicalDpiY());
    default: return 0;
    }
}

void SetScreenPixelsPerInch(int logPixelsX, int logPixelsY) {
    screenDpiX = logPixelsX;
    screenDpiY = logPixelsY;
}
