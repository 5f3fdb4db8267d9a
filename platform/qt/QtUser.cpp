// user32 over the toolkit: windows and their messages, positions, system
// colours and icons.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/Backend.h"
#include "platform/qt/QtPrivate.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/User.h"

namespace {

struct Window {
    TWindowProcedure procedure;
    qtbackend::Widget* widget;
};

HandleTable<Window>& Windows() {
    static HandleTable<Window> table;
    return table;
}

HandleTable<QIcon>& Icons() {
    static HandleTable<QIcon> table;
    return table;
}

}  // namespace

HWND CreateWindowHandle(TWindowProcedure procedure, qtbackend::Widget* widget) {
    return Windows().Add({procedure, widget});
}

void DestroyWindowHandle(HWND window) { Windows().Remove(window); }

BOOL IsWindow(HWND window) { return Windows().Find(window) ? TRUE : FALSE; }

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Windows().Find(window);
    if (!w || !w->procedure) return 0;
    // A copy: the procedure may destroy the window.
    TWindowProcedure procedure = w->procedure;
    return procedure(message, wParam, lParam);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Windows().Find(window);
    if (!w || !w->widget) return FALSE;
    qtbackend::Widget* widget = w->widget;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST)
            qtbackend::SetWidgetTopmost(widget, true);
        else if (insertAfter == HWND_NOTOPMOST)
            qtbackend::SetWidgetTopmost(widget, false);
    }
    QWidget* q = widget;
    if (!(flags & SWP_NOMOVE)) q->move(x, y);
    if (!(flags & SWP_NOSIZE)) q->resize(cx, cy);
    if (flags & SWP_SHOWWINDOW) q->show();
    if (!(flags & SWP_NOACTIVATE) && q->isVisible()) qtbackend::ActivateWidget(widget);
    return TRUE;
}

BOOL IsWindowTopmost(HWND window) {
    Window* w = Windows().Find(window);
    return w && w->widget && qtbackend::WidgetTopmost(w->widget) ? TRUE : FALSE;
}

DWORD GetSysColor(int index) {
    // The toolkit's palette where it has a counterpart, else the classic values.
    QPalette palette = qApp ? QApplication::palette() : QPalette();
    auto from = [&](QPalette::ColorRole role) { return qtbackend::ColorRefFromColor(palette.color(role)); };
    switch (index) {
    case 1: return 0x00A56E3A;  // desktop
    case 2:
    case 27: return from(QPalette::Highlight);  // active caption
    case 3:
    case 28: return 0x00DBCDBF;  // inactive caption
    case 4:
    case 30: return from(QPalette::Window);  // menu, menu bar
    case COLOR_WINDOW: return from(QPalette::Base);
    case 6: return 0x00646464;  // window frame
    case 7:
    case COLOR_WINDOWTEXT:
    case 9: return from(QPalette::WindowText);
    case 10:
    case 11: return from(QPalette::Window);
    case 12: return 0x00ABABAB;  // application workspace
    case COLOR_HIGHLIGHT:
    case 29: return from(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return from(QPalette::HighlightedText);
    case COLOR_BTNFACE: return from(QPalette::Button);
    case 16: return from(QPalette::Mid);              // button shadow
    case 17: return from(QPalette::PlaceholderText);  // grey text
    case COLOR_BTNTEXT: return from(QPalette::ButtonText);
    case 19: return from(QPalette::WindowText);
    case 20: return from(QPalette::Light);  // button highlight
    case 21: return from(QPalette::Shadow);
    case 22: return from(QPalette::Midlight);
    case 23: return from(QPalette::ToolTipText);
    case 24: return from(QPalette::ToolTipBase);
    case 26: return from(QPalette::Link);
    default: return 0;
    }
}

namespace {

struct IconImage {
    std::string name;
    const unsigned char* png;
    std::size_t size;
};

std::vector<IconImage>& AddedIcons() {
    static std::vector<IconImage> images;
    return images;
}

}  // namespace

void AddIconResource(const char* name, const unsigned char* png, std::size_t size) {
    if (name && png) AddedIcons().push_back({name, png, size});
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    if (instance != HInstance || !name || !qApp) return 0;
    // The program's icons are compiled in as resources, one file per size.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QString path = QStringLiteral(":/icons/%1/%2.png").arg(QString::fromLatin1(name)).arg(size);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    for (const IconImage& image : AddedIcons()) {
        QPixmap pixmap;
        if (image.name == name && pixmap.loadFromData(image.png, static_cast<uint>(image.size), "PNG"))
            icon.addPixmap(pixmap);
    }
    if (icon.isNull()) return 0;
    return Icons().Add(icon);
}

namespace qtbackend {

Widget* WidgetOfWindow(HWND window) {
    Window* w = Windows().Find(window);
    return w ? w->widget : nullptr;
}

QIcon IconOf(HICON icon) {
    QIcon* found = Icons().Find(icon);
    return found ? *found : QIcon();
}

std::vector<ScreenArea> Screens() {
    std::vector<ScreenArea> areas;
    if (!qApp) return areas;
    QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen first, as Windows counts its monitors.
    std::stable_partition(screens.begin(), screens.end(),
                          [](QScreen* s) { return s == QGuiApplication::primaryScreen(); });
    for (QScreen* screen : screens) {
        QRect all = screen->geometry(), work = screen->availableGeometry();
        areas.push_back({all.x(), all.y(), all.width(), all.height(), work.x(), work.y(), work.width(), work.height()});
    }
    return areas;
}

}  // namespace qtbackend
