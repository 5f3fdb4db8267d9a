// Toolkit-side pieces shared by the backend files. Included only by
// platform/qt/*.cpp.
#pragma once

#include <QAccessible>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/qt/Backend.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Windows.h"

class TWinControl;
struct xcb_connection_t;

// The toolkit window of a windowed control (qtbackend::Widget): it turns
// toolkit events into messages for its control and paints through the
// control's WM_PAINT. Detached (control null) while it is being destroyed.
struct NativeWindow : QWidget {
    NativeWindow(TWinControl* owner, bool topLevel);
    bool event(QEvent* e) override;

    TWinControl* control;
    bool topmost = false;
    // The pointer is over the window: entered it and has not left since.
    bool pointerInside = false;
};

namespace qtbackend {

// Tells a control of a notification of a toolkit widget inside its window
// (a tool button's click), as WM_COMMAND with the id in the low word.
void SendCommand(Widget* widget, WORD id);

// Raises the visible topmost windows above the program's others. A window
// manager keeps a window above for the state it carries; on a bare display
// nobody does, so this runs whenever another window is shown or raised.
void RaiseTopmostWindows();
// The toolkit's connection to the X server; null where it does not run on X.
xcb_connection_t* X11Connection();
// Sets the window's X state property to the topmost state where no window
// manager runs to do it (nothing elsewhere).
void ShowTopmostState(QWidget* window, bool topmost);
// The frame around a top-level window, as the window manager draws it: its
// width on the left, above, on the right and below. Before the window is
// framed it is the frame the manager says it will give; none without one.
RECT WindowFrame(QWidget* window);
// Asks the X server to repeat a held key as presses only, without releases.
void UseDetectableKeyRepeat();

// Gives screen readers the program's windows as frames and the graphic
// controls inside them. Installed with the toolkit application.
void InstallAccessibility();
// Tells screen readers of a change; tests watch through
// SetAccessibilityObserver, since the toolkit sends nothing while no screen
// reader listens.
bool AccessibilityListening();
void NotifyAccessibility(QAccessibleEvent* event);
void SetAccessibilityObserver(void (*observer)(QAccessibleEvent* event));

// A device context draws with a painter that somebody else owns (a paint
// event's, a bitmap's), or with none (the screen: nothing is drawn).
// dpiX/dpiY 0 mean the screen's resolution. One made with a window is that
// window's paint in progress until DestroyDC.
HDC CreatePainterDC(QPainter* painter, HWND window = 0, int dpiX = 0, int dpiY = 0);
void DestroyDC(HDC dc);
// Gives a device context another painter (none: it draws nothing).
void SetDCPainter(HDC dc, QPainter* painter);
QPainter* PainterOf(HDC dc);
// Called by a window's paint event when its WM_PAINT is done: draws over it
// what the window's own device contexts (GetDC) drew since, once.
void PaintWindowLayers(HWND window, QPainter& painter);

// The toolkit window of a window handle; null for a bad handle or a window
// that has none.
Widget* WidgetOfWindow(HWND window);

QIcon IconOf(HICON icon);

inline QColor ColorFromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF ColorRefFromColor(QColor c) {
    return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

}  // namespace qtbackend
