// user32 over the toolkit, its one home: message boxes, windows and their
// messages, positions, system colours, icons, metrics and screens.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/qt/Backend.h"
#include "platform/qt/QtPrivate.h"
#include "platform/win32/CodePage.h"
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

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT /*type*/) {
    // Only MB_OK boxes are used; any other type still shows the OK button.
    QString boxText = QString::fromStdString(CodePageToUtf8(text ? text : "", AnsiCodePage));
    QString boxCaption = QString::fromStdString(CodePageToUtf8(caption ? caption : "", AnsiCodePage));
    QMessageBox box(QMessageBox::NoIcon, boxCaption, boxText, QMessageBox::Ok);
    box.exec();
    return IDOK;
}

HWND CreateWindowHandle(TWindowProcedure procedure, NativeWindow* widget) { return Windows().Add({procedure, widget}); }

void DestroyWindowHandle(HWND window) { Windows().Remove(window); }

BOOL IsWindow(HWND window) { return Windows().Find(window) ? TRUE : FALSE; }

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Windows().Find(window);
    if (!w || !w->procedure) return 0;
    // A copy: the procedure may destroy the window.
    TWindowProcedure procedure = w->procedure;
    return procedure(message, wParam, lParam);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Window* w = Windows().Find(window);
    if (!rect || !w || !w->widget) return FALSE;
    QWidget* q = w->widget;
    QPoint at = q->isWindow() ? q->geometry().topLeft() : q->mapToGlobal(QPoint(0, 0));
    RECT frame = q->isWindow() ? qtbackend::WindowFrame(q) : RECT{};
    *rect = {at.x() - frame.left, at.y() - frame.top, at.x() + q->width() + frame.right,
             at.y() + q->height() + frame.bottom};
    return TRUE;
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

// Read as PNG by the toolkit's own reader: left to guess the format, the
// toolkit would first load every image format plugin there is to ask them.
QPixmap ReadPng(QIODevice& device) {
    QImageReader reader(&device, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

void AddIconResource(const char* name, const unsigned char* png, std::size_t size) {
    if (name && png) AddedIcons().push_back({name, png, size});
}

bool IsPngImageOfSize(const unsigned char* png, std::size_t size, int width, int height) {
    if (!png || size > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) return false;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(png), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    // libpng writes what is wrong with a damaged image to standard error
    // itself, past the toolkit's messages: the answer says it instead.
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO), null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    bool quiet = saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0;
    QImage image = reader.read();
    if (quiet) dup2(saved, STDERR_FILENO);
    for (int fd : {saved, null})
        if (fd >= 0) close(fd);
    return !image.isNull() && image.width() == width && image.height() == height;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    if (instance != HInstance || !name || !qApp) return 0;
    // The program's icons are compiled in as resources, one file per size.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QString path = QStringLiteral(":/icons/%1/%2.png").arg(QString::fromLatin1(name)).arg(size);
        if (!QFile::exists(path)) continue;
        QFile file(path);
        if (QPixmap pixmap = ReadPng(file); !pixmap.isNull()) icon.addPixmap(pixmap);
    }
    for (const IconImage& image : AddedIcons()) {
        if (image.name != name) continue;
        QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(image.png), static_cast<qsizetype>(image.size));
        QBuffer buffer(&bytes);
        if (QPixmap pixmap = ReadPng(buffer); !pixmap.isNull()) icon.addPixmap(pixmap);
    }
    if (icon.isNull()) return 0;
    return Icons().Add(icon);
}

namespace {

// The sizing frame on either side of a window, as Windows counts it into
// the largest size of a window.
constexpr int SizingFrame = 8;

// A screen: all of it, and the part that windows may take (without panels
// and docks), in desktop coordinates.
struct ScreenArea {
    RECT all, work;
};

RECT RectOf(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// Every screen, the primary one first, as Windows counts its monitors; none
// without the toolkit.
std::vector<ScreenArea> Screens() {
    std::vector<ScreenArea> areas;
    if (!qApp) return areas;
    QList<QScreen*> screens = QGuiApplication::screens();
    std::stable_partition(screens.begin(), screens.end(),
                          [](QScreen* s) { return s == QGuiApplication::primaryScreen(); });
    for (QScreen* screen : screens) areas.push_back({RectOf(screen->geometry()), RectOf(screen->availableGeometry())});
    return areas;
}

// The rectangle around every screen.
RECT Desktop() {
    RECT desktop;
    bool first = true;
    for (const ScreenArea& s : Screens()) {
        const RECT& r = s.all;
        if (first) desktop = r;
        desktop = {std::min(desktop.left, r.left), std::min(desktop.top, r.top), std::max(desktop.right, r.right),
                   std::max(desktop.bottom, r.bottom)};
        first = false;
    }
    return desktop;
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return {};
    return r;
}

std::int64_t Area(const RECT& r) { return std::int64_t{r.right - r.left} * (r.bottom - r.top); }

// How far apart the rectangles are, 0 when they touch or overlap.
std::int64_t Distance(const RECT& a, const RECT& b) {
    std::int64_t dx = std::max<std::int64_t>({0, std::int64_t{b.left} - a.right, std::int64_t{a.left} - b.right});
    std::int64_t dy = std::max<std::int64_t>({0, std::int64_t{b.top} - a.bottom, std::int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

int GetSystemMetrics(int index) {
    switch (index) {
    // Where the window manager draws it: above the window, outside its bounds.
    case SM_CYCAPTION: return 23;
    // The smallest size a user can drag a sizeable window to, as a caption
    // with its buttons needs on Windows: a window never gets smaller, so
    // that it stays visible and can be grabbed again.
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    // The largest a window gets, as on Windows: the desktop and a frame
    // around it. 0 without screens.
    case SM_CXMAXTRACK: {
        RECT d = Desktop();
        return d.right > d.left ? static_cast<int>(d.right - d.left) + 2 * SizingFrame : 0;
    }
    case SM_CYMAXTRACK: {
        RECT d = Desktop();
        return d.bottom > d.top ? static_cast<int>(d.bottom - d.top) + 2 * SizingFrame : 0;
    }
    case SM_CXVIRTUALSCREEN: {
        RECT d = Desktop();
        return static_cast<int>(d.right - d.left);
    }
    case SM_CYVIRTUALSCREEN: {
        RECT d = Desktop();
        return static_cast<int>(d.bottom - d.top);
    }
    default: return 0;
    }
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    std::vector<ScreenArea> screens = Screens();
    if (!rect || screens.empty()) return 0;
    // An empty rectangle is a point: the screen it lies on holds it.
    RECT probe = *rect;
    if (probe.right <= probe.left) probe.right = probe.left + 1;
    if (probe.bottom <= probe.top) probe.bottom = probe.top + 1;
    HMONITOR best = 0, nearest = 0;
    std::int64_t bestArea = 0, nearestDistance = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const RECT& all = screens[i].all;
        std::int64_t area = Area(Intersection(probe, all)), distance = Distance(probe, all);
        auto handle = static_cast<HMONITOR>(i + 1);
        if (area > bestArea) {
            best = handle;
            bestArea = area;
        }
        if (!nearest || distance < nearestDistance) {
            nearest = handle;
            nearestDistance = distance;
        }
    }
    if (best) return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
    return flags == MONITOR_DEFAULTTONEAREST ? nearest : 0;
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
    if (!info || info->cbSize != sizeof(MONITORINFO)) return FALSE;
    std::vector<ScreenArea> screens = Screens();
    if (monitor == 0 || monitor > screens.size()) return FALSE;
    info->rcMonitor = screens[monitor - 1].all;
    info->rcWork = screens[monitor - 1].work;
    info->dwFlags = monitor == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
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

int ScreenWidth() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry().width() : 0;
}

int ScreenHeight() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry().height() : 0;
}

}  // namespace qtbackend
