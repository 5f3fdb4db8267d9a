#include "platform/win32/User.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/qt/Backend.h"
#include "platform/win32/CodePage.h"

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT /*type*/) {
    // Only MB_OK boxes are used; any other type still shows the OK button.
    qtbackend::ShowMessageBox(CodePageToUtf8(text ? text : "", AnsiCodePage),
                              CodePageToUtf8(caption ? caption : "", AnsiCodePage));
    return IDOK;
}

namespace {

// The sizing frame on either side of a window, as Windows counts it into
// the largest size of a window.
constexpr int SizingFrame = 8;

// The rectangle around every screen.
RECT Desktop() {
    RECT desktop;
    bool first = true;
    for (const qtbackend::ScreenArea& s : qtbackend::Screens()) {
        RECT r{s.left, s.top, s.left + s.width, s.top + s.height};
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
    default: return 0;
    }
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    std::vector<qtbackend::ScreenArea> screens = qtbackend::Screens();
    if (!rect || screens.empty()) return 0;
    // An empty rectangle is a point: the screen it lies on holds it.
    RECT probe = *rect;
    if (probe.right <= probe.left) probe.right = probe.left + 1;
    if (probe.bottom <= probe.top) probe.bottom = probe.top + 1;
    HMONITOR best = 0, nearest = 0;
    std::int64_t bestArea = 0, nearestDistance = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const qtbackend::ScreenArea& s = screens[i];
        RECT all{s.left, s.top, s.left + s.width, s.top + s.height};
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
    std::vector<qtbackend::ScreenArea> screens = qtbackend::Screens();
    if (monitor == 0 || monitor > screens.size()) return FALSE;
    const qtbackend::ScreenArea& s = screens[monitor - 1];
    info->rcMonitor = {s.left, s.top, s.left + s.width, s.top + s.height};
    info->rcWork = {s.workLeft, s.workTop, s.workLeft + s.workWidth, s.workTop + s.workHeight};
    info->dwFlags = monitor == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
