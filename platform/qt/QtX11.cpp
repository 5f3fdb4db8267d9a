// The topmost state of a shown window as its X property says it, on a
// display without a window manager. With one, the toolkit asks it to change
// the property and it does; without one, nobody would.
#if __has_include(<xcb/xcb.h>)
#include <dlfcn.h>
#include <xcb/xcb.h>
#define ZELMO_XCB_STATE 1
#endif

#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/qt/QtPrivate.h"

namespace qtbackend {

#if ZELMO_XCB_STATE
namespace {

// The X library that the toolkit's X plugin brought with it: the program
// needs none of its own where it runs without X.
struct Xcb {
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) propertyValue = nullptr;
    decltype(&xcb_get_property_value_length) propertyLength = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) roots = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    bool Complete() const {
        return internAtom && internAtomReply && getProperty && getPropertyReply && propertyValue && propertyLength &&
               changeProperty && getSetup && roots && flush;
    }
};

template <class F>
void Load(void* library, F& call, const char* name) {
    call = reinterpret_cast<F>(dlsym(library, name));
}

const Xcb& Calls() {
    static const Xcb xcb = [] {
        Xcb calls;
        void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!library) return calls;
        Load(library, calls.internAtom, "xcb_intern_atom");
        Load(library, calls.internAtomReply, "xcb_intern_atom_reply");
        Load(library, calls.getProperty, "xcb_get_property");
        Load(library, calls.getPropertyReply, "xcb_get_property_reply");
        Load(library, calls.propertyValue, "xcb_get_property_value");
        Load(library, calls.propertyLength, "xcb_get_property_value_length");
        Load(library, calls.changeProperty, "xcb_change_property");
        Load(library, calls.getSetup, "xcb_get_setup");
        Load(library, calls.roots, "xcb_setup_roots_iterator");
        Load(library, calls.flush, "xcb_flush");
        return calls;
    }();
    return xcb;
}

// Interned together: one round trip for all the names.
template <std::size_t N>
std::array<xcb_atom_t, N> Atoms(const Xcb& x, xcb_connection_t* c, const std::array<const char*, N>& names) {
    std::array<xcb_intern_atom_cookie_t, N> asked;
    for (std::size_t i = 0; i < N; ++i)
        asked[i] = x.internAtom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms;
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = x.internAtomReply(c, asked[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return atoms;
}

xcb_get_property_cookie_t AskProperty(const Xcb& x, xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
    return x.getProperty(c, 0, window, name, type, 0, 64);
}

// The 32-bit items of a property asked for; empty when it is not there.
std::vector<std::uint32_t> Property(const Xcb& x, xcb_connection_t* c, xcb_get_property_cookie_t asked) {
    std::vector<std::uint32_t> items;
    xcb_get_property_reply_t* reply = x.getPropertyReply(c, asked, nullptr);
    if (reply && reply->format == 32) {
        auto* values = static_cast<const std::uint32_t*>(x.propertyValue(reply));
        items.assign(values, values + x.propertyLength(reply) / 4);
    }
    std::free(reply);
    return items;
}

// The root names a window of the manager's (named), which names itself
// too; a manager that has ended leaves the root's property behind.
bool WindowManagerRuns(const Xcb& x, xcb_connection_t* c, xcb_atom_t check, const std::vector<std::uint32_t>& named) {
    if (named.empty()) return false;
    std::vector<std::uint32_t> itself = Property(x, c, AskProperty(x, c, named[0], check, XCB_ATOM_WINDOW));
    return !itself.empty() && itself[0] == named[0];
}

}  // namespace
#endif

void ShowTopmostState(QWidget* window, bool topmost) {
#if ZELMO_XCB_STATE
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    const Xcb& x = Calls();
    if (!c || !x.Complete() || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
    xcb_window_t root = x.roots(x.getSetup(c)).data->root;
    auto id = static_cast<xcb_window_t>(window->winId());
    // Each request waits only for the answers it needs: the window's state
    // is asked for beside the root's manager, and read only without one.
    constexpr std::array<const char*, 4> names = {"_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                                                  "_NET_WM_STATE_STAYS_ON_TOP"};
    const auto [check, state, above, staysOnTop] = Atoms(x, c, names);
    xcb_get_property_cookie_t askedManager = AskProperty(x, c, root, check, XCB_ATOM_WINDOW);
    xcb_get_property_cookie_t askedState = AskProperty(x, c, id, state, XCB_ATOM_ATOM);
    std::vector<std::uint32_t> manager = Property(x, c, askedManager);
    std::vector<std::uint32_t> shown = Property(x, c, askedState);
    if (WindowManagerRuns(x, c, check, manager)) return;
    const xcb_atom_t kept[] = {above, staysOnTop};
    std::vector<std::uint32_t> atoms;
    for (std::uint32_t atom : shown)
        if (atom != kept[0] && atom != kept[1]) atoms.push_back(atom);
    if (topmost) atoms.insert(atoms.end(), std::begin(kept), std::end(kept));
    x.changeProperty(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(atoms.size()),
                     atoms.data());
    x.flush(c);
#else
    (void)window;
    (void)topmost;
#endif
}

}  // namespace qtbackend
