#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <vector>

#include "platform/qt/Backend.h"
#include "platform/qt/QtPrivate.h"
#include "platform/win32/HandleTable.h"

namespace qtbackend {
namespace {

struct DeviceContext {
    QPainter* painter;
    HWND window;
    int dpiX, dpiY;
    bool fromGetDC;
    QPoint origin;
    // Origins of the saved states; the painter keeps the rest of each.
    std::vector<QPoint> saved;
};

struct GdiObject {
    enum Kind { Brush } kind;
    COLORREF color;
};

HandleTable<DeviceContext>& DeviceContexts() {
    static HandleTable<DeviceContext> table;
    return table;
}

// Object handles share no numbers with device contexts: they start high.
HandleTable<GdiObject>& GdiObjects() {
    static HandleTable<GdiObject> table;
    return table;
}
constexpr HGDIOBJ ObjectBase = 0x40000000;

int screenDpiX = -1;
int screenDpiY = -1;

int ScreenDpi(int overridden, qreal fromToolkit) {
    if (overridden >= 0) return overridden;
    return fromToolkit > 0 ? static_cast<int>(std::lround(fromToolkit)) : 96;
}

}  // namespace

HDC CreatePainterDC(QPainter* painter, HWND window, int dpiX, int dpiY) {
    return DeviceContexts().Add({painter, window, dpiX, dpiY, false, {}, {}});
}

void DestroyDC(HDC dc) { DeviceContexts().Remove(dc); }

void SetDCPainter(HDC dc, QPainter* painter) {
    if (DeviceContext* context = DeviceContexts().Find(dc)) {
        context->painter = painter;
        context->origin = {};
        context->saved.clear();
    }
}

QPainter* PainterOf(HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    return context ? context->painter : nullptr;
}

}  // namespace qtbackend

using namespace qtbackend;

HDC GetDC(HWND window) {
    if (window != 0) return 0;  // window device contexts come with the drawing layer
    return DeviceContexts().Add({nullptr, 0, 0, 0, true, {}, {}});
}

int ReleaseDC(HWND window, HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context || !context->fromGetDC || context->window != window) return 0;
    DeviceContexts().Remove(dc);
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return 0;
    QScreen* screen = HasApplication() ? QGuiApplication::primaryScreen() : nullptr;
    switch (index) {
    case LOGPIXELSX:
        return context->dpiX ? context->dpiX : ScreenDpi(screenDpiX, screen ? screen->logicalDotsPerInchX() : 0);
    case LOGPIXELSY:
        return context->dpiY ? context->dpiY : ScreenDpi(screenDpiY, screen ? screen->logicalDotsPerInchY() : 0);
    default: return 0;
    }
}

void SetScreenPixelsPerInch(int logPixelsX, int logPixelsY) {
    screenDpiX = logPixelsX;
    screenDpiY = logPixelsY;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return ObjectBase + GdiObjects().Add({GdiObject::Brush, color});
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object <= ObjectBase) return FALSE;
    return GdiObjects().Remove(object - ObjectBase) ? TRUE : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = DeviceContexts().Find(dc);
    GdiObject* object = brush > ObjectBase ? GdiObjects().Find(brush - ObjectBase) : nullptr;
    if (!context || !rect || !object || object->kind != GdiObject::Brush) return 0;
    if (context->painter && rect->right > rect->left && rect->bottom > rect->top)
        context->painter->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                                   ColorFromColorRef(object->color));
    return 1;
}

int GdiObjectCount() { return static_cast<int>(GdiObjects().Count()); }

int SaveDC(HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return 0;
    if (context->painter) context->painter->save();
    context->saved.push_back(context->origin);
    return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return FALSE;
    int depth = static_cast<int>(context->saved.size());
    int target = saved < 0 ? depth + saved + 1 : saved;  // the state to restore
    if (target < 1 || target > depth) return FALSE;
    while (static_cast<int>(context->saved.size()) >= target) {
        context->origin = context->saved.back();
        context->saved.pop_back();
        if (context->painter) context->painter->restore();
    }
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return FALSE;
    if (previous) *previous = {context->origin.x(), context->origin.y()};
    context->origin += QPoint(x, y);
    if (context->painter) context->painter->translate(x, y);
    return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return 0;  // ERROR
    if (context->painter)
        context->painter->setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
    return 2;  // SIMPLEREGION
}
