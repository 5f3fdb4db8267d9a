// The toolkit's X connection, and the topmost state of a shown window as
// its X property says it, on a display without a window manager. With one,
// the toolkit asks it to change the property and it does; without one,
// nobody would.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/qt/QtPrivate.h"

#if QT_CONFIG(xcb) && ZELMO_XCB
#include <xcb/xcb.h>
#endif

namespace qtbackend {

#if QT_CONFIG(xcb) && ZELMO_XCB
namespace {

// How long a window manager may take to say the frame it will give.
constexpr int FrameAnswerMs = 200;

// Interned together: one round trip for all the names.
template <std::size_t N>
std::array<xcb_atom_t, N> Atoms(xcb_connection_t* c, const std::array<const char*, N>& names) {
    std::array<xcb_intern_atom_cookie_t, N> asked;
    for (std::size_t i = 0; i < N; ++i)
        asked[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms;
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, asked[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return atoms;
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    return xcb_get_property(c, 0, window, name, type, 0, 64);
}

// The 32-bit items of a property asked for; empty when it is not there.
std::vector<std::uint32_t> Property(xcb_connection_t* c, xcb_get_property_cookie_t asked) {
    std::vector<std::uint32_t> items;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, asked, nullptr);
    if (reply && reply->format == 32) {
        auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// The root names a window of the manager's (named), which names itself
// too; a manager that has ended leaves the root's property behind.
bool WindowManagerRuns(xcb_connection_t* c, xcb_atom_t check, const std::vector<std::uint32_t>& named) {
    if (named.empty()) return false;
    std::vector<std::uint32_t> itself = Property(c, AskProperty(c, named[0], check, XCB_ATOM_WINDOW));
    return !itself.empty() && itself[0] == named[0];
}

}  // namespace
#endif

xcb_connection_t* X11Connection() {
#if QT_CONFIG(xcb) && ZELMO_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

void ShowTopmostState(QWidget* window, bool topmost) {
#if QT_CONFIG(xcb) && ZELMO_XCB
    xcb_connection_t* c = X11Connection();
    if (!c || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto id = static_cast<xcb_window_t>(window->winId());
    // Each request waits only for the answers it needs: the window's state
    // is asked for beside the root's manager, and read only without one.
    constexpr std::array<const char*, 4> names = {"_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                                                  "_NET_WM_STATE_STAYS_ON_TOP"};
    const auto [check, state, above, staysOnTop] = Atoms(c, names);
    xcb_get_property_cookie_t askedManager = AskProperty(c, root, check, XCB_ATOM_WINDOW);
    xcb_get_property_cookie_t askedState = AskProperty(c, id, state, XCB_ATOM_ATOM);
    std::vector<std::uint32_t> manager = Property(c, askedManager);
    std::vector<std::uint32_t> shown = Property(c, askedState);
    if (WindowManagerRuns(c, check, manager)) return;
    const xcb_atom_t kept[] = {above, staysOnTop};
    std::vector<std::uint32_t> atoms;
    for (std::uint32_t atom : shown)
        if (atom != kept[0] && atom != kept[1]) atoms.push_back(atom);
    if (topmost) atoms.insert(atoms.end(), std::begin(kept), std::end(kept));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
#else
    (void)window;
    (void)topmost;
#endif
}

RECT WindowFrame(QWidget* window) {
    if (!window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
#if QT_CONFIG(xcb) && ZELMO_XCB
    if (xcb_connection_t* c = X11Connection()) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        constexpr std::array<const char*, 3> names = {"_NET_SUPPORTING_WM_CHECK", "_NET_FRAME_EXTENTS",
                                                      "_NET_REQUEST_FRAME_EXTENTS"};
        const auto [check, extents, request] = Atoms(c, names);
        // A bare display draws no frame.
        if (!WindowManagerRuns(c, check, Property(c, AskProperty(c, root, check, XCB_ATOM_WINDOW)))) return {};
        auto id = static_cast<xcb_window_t>(window->winId());
        std::vector<std::uint32_t> sides = Property(c, AskProperty(c, id, extents, XCB_ATOM_CARDINAL));
        if (sides.size() < 4) {
            // Not framed yet: the manager is asked for the frame it will give
            // and answers with the property, soon; a short wait at most.
            xcb_client_message_event_t asking{};
            asking.response_type = XCB_CLIENT_MESSAGE;
            asking.format = 32;
            asking.window = id;
            asking.type = request;
            xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&asking));
            xcb_flush(c);
            QElapsedTimer waited;
            waited.start();
            while ((sides = Property(c, AskProperty(c, id, extents, XCB_ATOM_CARDINAL))).size() < 4 &&
                   waited.elapsed() < FrameAnswerMs)
                QThread::msleep(1);
        }
        if (sides.size() < 4) return {};
        // The property's order is left, right, top, bottom.
        return {static_cast<LONG>(sides[0]), static_cast<LONG>(sides[2]), static_cast<LONG>(sides[1]),
                static_cast<LONG>(sides[3])};
    }
#endif
    QWindow* native = window->windowHandle();
    QMargins m = native ? native->frameMargins() : QMargins();
    return {m.left(), m.top(), m.right(), m.bottom()};
}

}  // namespace qtbackend
