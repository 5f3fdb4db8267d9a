// The toolkit windows of windowed controls, and the one place where toolkit
// events become window messages.
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <bitset>
#include <cstdlib>

#if QT_CONFIG(xcb) && ZELMO_XCB
#include <xcb/xcb.h>
#endif
#if QT_CONFIG(xcb) && ZELMO_X11_KEY_REPEAT
// The XKB header names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#endif

#include "platform/qt/Backend.h"
#include "platform/qt/QtComCtrls.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtPrivate.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/CodePage.h"

namespace qtbackend {
namespace {

WPARAM KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

LPARAM Position(QPointF point) {
    QPoint p = point.toPoint();
    return MAKELPARAM(p.x(), p.y());
}

UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button) {
    int column = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    switch (button) {
    case Qt::LeftButton: return WM_LBUTTONDOWN + column;
    case Qt::RightButton: return WM_RBUTTONDOWN + column;
    case Qt::MiddleButton: return WM_MBUTTONDOWN + column;
    default: return WM_NULL;
    }
}

// One row for each way a key shows itself: by the X key symbol of its
// unshifted level, by the toolkit's key, or both; with the keypad flag where
// the keypad has a code of its own. A row with a count stands for that many
// keys with consecutive codes in every column.
struct KeyRow {
    WORD virtualKey;
    int keysym;  // 0: none
    int qtKey;   // 0: none
    bool keypad = false;
    int count = 1;
};

constexpr KeyRow KeyTable[] = {
    {'A', 'a', Qt::Key_A, false, 26},
    {'0', '0', Qt::Key_0, false, 10},
    {VK_NUMPAD0, 0, Qt::Key_0, true, 10},
    {VK_F1, 0, Qt::Key_F1, false, 24},
    // What Shift makes of the digits.
    {'1', 0, Qt::Key_Exclam},
    {'2', 0, Qt::Key_At},
    {'3', 0, Qt::Key_NumberSign},
    {'4', 0, Qt::Key_Dollar},
    {'5', 0, Qt::Key_Percent},
    {'6', 0, Qt::Key_AsciiCircum},
    {'7', 0, Qt::Key_Ampersand},
    {'8', 0, Qt::Key_Asterisk},
    {'9', 0, Qt::Key_ParenLeft},
    {'0', 0, Qt::Key_ParenRight},
    // Punctuation, unshifted then shifted.
    {VK_OEM_1, ';', Qt::Key_Semicolon},
    {VK_OEM_1, 0, Qt::Key_Colon},
    {VK_OEM_PLUS, '=', Qt::Key_Equal},
    {VK_OEM_PLUS, 0, Qt::Key_Plus},
    {VK_OEM_COMMA, ',', Qt::Key_Comma},
    {VK_OEM_COMMA, 0, Qt::Key_Less},
    {VK_OEM_MINUS, '-', Qt::Key_Minus},
    {VK_OEM_MINUS, 0, Qt::Key_Underscore},
    {VK_OEM_PERIOD, '.', Qt::Key_Period},
    {VK_OEM_PERIOD, 0, Qt::Key_Greater},
    {VK_OEM_2, '/', Qt::Key_Slash},
    {VK_OEM_2, 0, Qt::Key_Question},
    {VK_OEM_3, '`', Qt::Key_QuoteLeft},
    {VK_OEM_3, 0, Qt::Key_AsciiTilde},
    {VK_OEM_4, '[', Qt::Key_BracketLeft},
    {VK_OEM_4, 0, Qt::Key_BraceLeft},
    {VK_OEM_5, '\\', Qt::Key_Backslash},
    {VK_OEM_5, 0, Qt::Key_Bar},
    {VK_OEM_6, ']', Qt::Key_BracketRight},
    {VK_OEM_6, 0, Qt::Key_BraceRight},
    {VK_OEM_7, '\'', Qt::Key_Apostrophe},
    {VK_OEM_7, 0, Qt::Key_QuoteDbl},
    // The extra key of 102-key keyboards types unshifted what Shift makes of
    // the comma key; only its key symbol tells them apart.
    {VK_OEM_102, '<', 0},
    {VK_SPACE, ' ', Qt::Key_Space},
    // The keypad with Num Lock on; without it, its keys are the editing and
    // moving keys below.
    {VK_MULTIPLY, 0, Qt::Key_Asterisk, true},
    {VK_ADD, 0, Qt::Key_Plus, true},
    {VK_SUBTRACT, 0, Qt::Key_Minus, true},
    {VK_DECIMAL, 0, Qt::Key_Period, true},
    {VK_DECIMAL, 0, Qt::Key_Comma, true},  // where the decimal sign is a comma
    {VK_DIVIDE, 0, Qt::Key_Slash, true},
    {VK_CLEAR, 0, Qt::Key_Clear},
    {VK_RETURN, 0, Qt::Key_Enter},
    // Editing and moving.
    {VK_BACK, 0, Qt::Key_Backspace},
    {VK_TAB, 0, Qt::Key_Tab},
    {VK_TAB, 0, Qt::Key_Backtab},
    {VK_RETURN, 0, Qt::Key_Return},
    {VK_ESCAPE, 0, Qt::Key_Escape},
    {VK_INSERT, 0, Qt::Key_Insert},
    {VK_DELETE, 0, Qt::Key_Delete},
    {VK_HOME, 0, Qt::Key_Home},
    {VK_END, 0, Qt::Key_End},
    {VK_PRIOR, 0, Qt::Key_PageUp},
    {VK_NEXT, 0, Qt::Key_PageDown},
    {VK_LEFT, 0, Qt::Key_Left},
    {VK_UP, 0, Qt::Key_Up},
    {VK_RIGHT, 0, Qt::Key_Right},
    {VK_DOWN, 0, Qt::Key_Down},
    // Modifiers and locks; Windows sends one code for both Shift, Ctrl and
    // Alt keys, and AltGr is an Alt.
    {VK_SHIFT, 0, Qt::Key_Shift},
    {VK_CONTROL, 0, Qt::Key_Control},
    {VK_MENU, 0, Qt::Key_Alt},
    {VK_MENU, 0, Qt::Key_AltGr},
    {VK_LWIN, 0, Qt::Key_Meta},  // the toolkit's name of the left Windows key on X
    {VK_LWIN, 0, Qt::Key_Super_L},
    {VK_RWIN, 0, Qt::Key_Super_R},
    {VK_APPS, 0, Qt::Key_Menu},
    {VK_CAPITAL, 0, Qt::Key_CapsLock},
    {VK_NUMLOCK, 0, Qt::Key_NumLock},
    {VK_SCROLL, 0, Qt::Key_ScrollLock},
    {VK_PAUSE, 0, Qt::Key_Pause},
    {VK_CANCEL, 0, Qt::Key_Cancel},
    {VK_SNAPSHOT, 0, Qt::Key_Print},
    {VK_SNAPSHOT, 0, Qt::Key_SysReq},  // Alt+Print Screen
    {VK_HELP, 0, Qt::Key_Help},
    {VK_SELECT, 0, Qt::Key_Select},
    {VK_EXECUTE, 0, Qt::Key_Execute},
    {VK_SLEEP, 0, Qt::Key_Sleep},
    // Browser and media keys.
    {VK_BROWSER_BACK, 0, Qt::Key_Back},
    {VK_BROWSER_FORWARD, 0, Qt::Key_Forward},
    {VK_BROWSER_REFRESH, 0, Qt::Key_Refresh},
    {VK_BROWSER_STOP, 0, Qt::Key_Stop},
    {VK_BROWSER_SEARCH, 0, Qt::Key_Search},
    {VK_BROWSER_FAVORITES, 0, Qt::Key_Favorites},
    {VK_BROWSER_HOME, 0, Qt::Key_HomePage},
    {VK_VOLUME_MUTE, 0, Qt::Key_VolumeMute},
    {VK_VOLUME_DOWN, 0, Qt::Key_VolumeDown},
    {VK_VOLUME_UP, 0, Qt::Key_VolumeUp},
    {VK_MEDIA_NEXT_TRACK, 0, Qt::Key_MediaNext},
    {VK_MEDIA_PREV_TRACK, 0, Qt::Key_MediaPrevious},
    {VK_MEDIA_STOP, 0, Qt::Key_MediaStop},
    {VK_MEDIA_PLAY_PAUSE, 0, Qt::Key_MediaPlay},
    {VK_MEDIA_PLAY_PAUSE, 0, Qt::Key_MediaTogglePlayPause},
    {VK_LAUNCH_MAIL, 0, Qt::Key_LaunchMail},
    {VK_LAUNCH_MEDIA_SELECT, 0, Qt::Key_LaunchMedia},
};

bool InRow(std::uint32_t code, int first, int count) {
    auto from = static_cast<std::uint32_t>(first);
    return first != 0 && code >= from && code - from < static_cast<std::uint32_t>(count);
}

// The key symbol of the first level of a key (its X key code) in the X
// server's keyboard map, asked afresh each time: tools that type change the
// map as they go. 0 when the toolkit does not run on X.
std::uint32_t UnshiftedKeysym(std::uint32_t keycode) {
#if QT_CONFIG(xcb) && ZELMO_XCB
    xcb_connection_t* connection = X11Connection();
    if (!connection || keycode < 8 || keycode > 255) return 0;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(keycode), 1), nullptr);
    if (!mapping) return 0;
    std::uint32_t keysym =
        xcb_get_keyboard_mapping_keysyms_length(mapping) > 0 ? xcb_get_keyboard_mapping_keysyms(mapping)[0] : 0;
    std::free(mapping);
    return keysym;
#else
    (void)keycode;
    return 0;
#endif
}

ToolkitKey KeyOf(const QKeyEvent* e) {
    return {e->key(), static_cast<int>(e->modifiers().toInt()), UnshiftedKeysym(e->nativeScanCode())};
}

// The keys that are down, as Windows keeps them for the "previous key state"
// bit of a key-down: a press of a key that is down already is a repeat. A
// key is known by its X key code, or by its virtual key where there is none.
std::bitset<512> keysDown;
std::size_t KeyDownIndex(const QKeyEvent* e, WORD virtualKey) {
    std::uint32_t code = e->nativeScanCode();
    return code ? 256 + (code & 0xFF) : (virtualKey & 0xFF);
}

}  // namespace

void UseDetectableKeyRepeat() {
#if QT_CONFIG(xcb) && ZELMO_X11_KEY_REPEAT
    // By default the X server repeats a held key as a release and a press,
    // and the toolkit tells them from a real release only if the press has
    // already been read when it handles the release: on a busy machine a
    // held key then seems let go. Asked for, the server repeats presses only.
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // Nothing waits for the answer: the server handles the request before
    // any key event it sends later, and a server without the flag repeats
    // as it did.
    xcb_xkb_per_client_flags_cookie_t asked =
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0);
    xcb_discard_reply(connection, asked.sequence);
#endif
}

WORD VirtualKeyOf(const ToolkitKey& key) {
    bool keypad = key.modifiers & Qt::KeypadModifier;
    auto qtKey = static_cast<std::uint32_t>(key.key);
    WORD code = 0;
    // The unshifted symbol first: it names the key whatever Shift or the
    // layout make it type. Not on the keypad, whose symbols change with
    // Num Lock as Windows' codes do.
    for (const KeyRow& row : KeyTable)
        if (code == 0 && !keypad && InRow(key.keysym, row.keysym, row.count))
            code = static_cast<WORD>(row.virtualKey + (key.keysym - row.keysym));
    // Then the toolkit's key; on the keypad, the keypad's own rows first.
    for (int pass = keypad ? 0 : 1; pass < 2; ++pass)
        for (const KeyRow& row : KeyTable)
            if (code == 0 && row.keypad == (pass == 0) && InRow(qtKey, row.qtKey, row.count))
                code = static_cast<WORD>(row.virtualKey + (qtKey - row.qtKey));
    // Ctrl turns Pause into Break.
    if (code == VK_PAUSE && (key.modifiers & Qt::ControlModifier)) code = VK_CANCEL;
    return code;
}

std::string KeyCharacters(WORD virtualKey, int modifiers, std::string_view text) {
    bool control = modifiers & Qt::ControlModifier;
    switch (virtualKey) {
    case VK_RETURN: return control ? "\n" : "\r";
    case VK_BACK: return control ? "\x7f" : "\b";
    case VK_TAB: return control ? "" : "\t";
    case VK_ESCAPE: return "\x1b";
    default: break;
    }
    // Keys that type: letters, digits, space, punctuation, the keypad's digits
    // and operators, and keys a US keyboard lacks, which type what they say.
    // Moving, function, modifier and lock keys type nothing, whatever the
    // toolkit's text (Delete's is DEL).
    bool types = virtualKey == 0 || virtualKey == VK_SPACE || (virtualKey >= '0' && virtualKey <= '9') ||
                 (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_DIVIDE) ||
                 (virtualKey >= VK_OEM_1 && virtualKey <= VK_OEM_102);
    return types ? std::string(text) : std::string();
}

}  // namespace qtbackend

NativeWindow::NativeWindow(TWinControl* owner, bool topLevel)
    : QWidget(nullptr, topLevel ? Qt::Window : Qt::Widget), control(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
    if (!topLevel) setAttribute(Qt::WA_NoSystemBackground);
}

bool NativeWindow::event(QEvent* e) {
    using namespace qtbackend;
    if (!control) return QWidget::event(e);
    TWinControl* c = control;
    switch (e->type()) {
    case QEvent::Paint: {
        QPainter painter(this);
        HWND window = c->HandleAllocated() ? c->Handle() : 0;
        HDC dc = CreatePainterDC(&painter, window);
        c->Perform(WM_PAINT, dc, 0);
        DestroyDC(dc);
        PaintWindowLayers(window, painter);
        return true;
    }
    case QEvent::Resize:
    case QEvent::Move: {
        QRect g = geometry();
        c->UpdateBounds(g.x(), g.y(), g.width(), g.height());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        UINT message = ButtonMessage(e->type(), m->button());
        if (message != WM_NULL) c->Perform(message, KeyState(m->buttons(), m->modifiers()), Position(m->position()));
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (rect().contains(m->position().toPoint())) pointerInside = true;
        c->Perform(WM_MOUSEMOVE, KeyState(m->buttons(), m->modifiers()), Position(m->position()));
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        QPoint angle = w->angleDelta();
        // The toolkit turns the vertical wheel into a horizontal one while Alt
        // is held; Windows does not.
        if (w->modifiers() & Qt::AltModifier) angle = angle.transposed();
        // A horizontal wheel or a tilt is another message on Windows
        // (WM_MOUSEHWHEEL), which no control here hears of.
        if (angle.y() == 0) return true;
        auto delta = static_cast<std::int16_t>(angle.y());
        WPARAM wParam =
            (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) | KeyState(w->buttons(), w->modifiers());
        c->Perform(WM_MOUSEWHEEL, wParam, Position(w->globalPosition()));
        return true;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        WORD key = VirtualKeyOf(KeyOf(k));
        // A key held down repeats its key-down, marked as one of a key that
        // was down already, and each repeat types again.
        std::size_t down = KeyDownIndex(k, key);
        bool repeat = k->isAutoRepeat() || keysDown.test(down);
        keysDown.set(down);
        LPARAM flags = MAKELPARAM(1, repeat ? KF_REPEAT : 0);
        c->Perform(WM_KEYDOWN, key, flags);
        std::string typed = KeyCharacters(key, static_cast<int>(k->modifiers().toInt()),
                                          Utf8ToCodePage(k->text().toStdString(), AnsiCodePage));
        for (char ch : typed)
            if (control) c->Perform(WM_CHAR, static_cast<unsigned char>(ch), flags);
        return true;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        // The toolkit sends a release before each repeated press; Windows
        // releases a key once, when it is let go.
        if (k->isAutoRepeat()) return true;
        WORD key = VirtualKeyOf(KeyOf(k));
        keysDown.reset(KeyDownIndex(k, key));
        c->Perform(WM_KEYUP, key, MAKELPARAM(1, KF_REPEAT | KF_UP));
        return true;
    }
    case QEvent::FocusIn: c->Perform(WM_SETFOCUS, 0, 0); return QWidget::event(e);
    case QEvent::FocusOut:
        // A key let go elsewhere is never released here.
        keysDown.reset();
        c->Perform(WM_KILLFOCUS, 0, 0);
        return QWidget::event(e);
    case QEvent::Enter: {
        // The window system tells of a crossing late: a window shown and then
        // moved away from a still pointer hears that the pointer entered it
        // where it was first shown. Windows tells of a pointer over the
        // window only, and once, with a move message that says where.
        auto* m = static_cast<QEnterEvent*>(e);
        QPoint at = m->position().toPoint();
        if (pointerInside || !rect().contains(at)) return true;
        pointerInside = true;
        c->Perform(WM_MOUSEMOVE, KeyState(QGuiApplication::mouseButtons(), m->modifiers()), Position(at));
        return true;
    }
    case QEvent::Leave:
        pointerInside = false;
        c->MouseLeftWindow();
        return true;
    case QEvent::Hide:
        // Shown again, it hears of the pointer afresh.
        pointerInside = false;
        return QWidget::event(e);
    case QEvent::ToolTip: {
        auto* h = static_cast<QHelpEvent*>(e);
        TControl* over = c->GraphicControlAt(h->pos().x(), h->pos().y());
        AnsiString hint = over ? over->EffectiveHint() : c->EffectiveHint();
        if (hint.IsEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), QString::fromStdString(CodePageToUtf8(hint.view(), AnsiCodePage)), this);
        return true;
    }
    case QEvent::Close:
        // The form decides what a close request does.
        e->ignore();
        c->Perform(WM_CLOSE, 0, 0);
        return true;
    default: return QWidget::event(e);
    }
}

namespace qtbackend {

void SendCommand(Widget* widget, WORD id) {
    if (widget->control) widget->control->Perform(WM_COMMAND, id, 0);
}

Widget* CreateWidget(TWinControl* control, bool topLevel) {
    auto* widget = new Widget(control, topLevel);
    // As a tool bar's on Windows, tool tips show over a window that is not
    // the active one: a topmost window seldom is.
    if (topLevel) widget->setAttribute(Qt::WA_AlwaysShowToolTips);
    return widget;
}

void DestroyWidget(Widget* widget) {
    widget->control = nullptr;
    delete widget;
}

void SetWidgetParent(Widget* widget, Widget* parent) {
    if (widget->parentWidget() == parent) return;
    bool visible = widget->isVisibleTo(widget->parentWidget() ? widget->parentWidget() : widget);
    widget->setParent(parent, parent ? Qt::Widget : widget->windowFlags());
    if (visible) widget->setVisible(true);
}

void SetWidgetGeometry(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void SetWidgetVisible(Widget* widget, bool visible) { widget->setVisible(visible); }
void SetWidgetEnabled(Widget* widget, bool enabled) { widget->setEnabled(enabled); }

void SetWidgetText(Widget* widget, const std::string& utf8) {
    if (widget->isWindow()) widget->setWindowTitle(QString::fromStdString(utf8));
    widget->setAccessibleName(QString::fromStdString(utf8));
    // Screen readers reach the toolkit's list inside a list view's window.
    if (auto* view = dynamic_cast<ListViewWindow*>(widget)) view->tree->setAccessibleName(QString::fromStdString(utf8));
}

void SetWidgetToolTip(Widget* widget, const std::string& utf8) { widget->setToolTip(QString::fromStdString(utf8)); }

void SetWidgetFont(Widget* widget, const std::string& family, int pointSize, std::uint8_t style) {
    QFont font(QString::fromStdString(family));
    if (pointSize > 0) font.setPointSize(pointSize);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    widget->setFont(font);
}

void InvalidateWidget(Widget* widget, int left, int top, int width, int height) {
    widget->update(left, top, width, height);
}
void InvalidateWidget(Widget* widget) { widget->update(); }

void SetWidgetFocusable(Widget* widget, bool focusable) {
    widget->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::ClickFocus);
}
void FocusWidget(Widget* widget) { widget->setFocus(Qt::OtherFocusReason); }
bool WidgetHasFocus(Widget* widget) { return widget->hasFocus() || (widget->isWindow() && widget->isActiveWindow()); }

void SetWidgetSizeLimits(Widget* widget, int minWidth, int minHeight, int maxWidth, int maxHeight) {
    widget->setMinimumSize(minWidth > 0 ? minWidth : 0, minHeight > 0 ? minHeight : 0);
    widget->setMaximumSize(maxWidth > 0 ? maxWidth : QWIDGETSIZE_MAX, maxHeight > 0 ? maxHeight : QWIDGETSIZE_MAX);
}

void SetWidgetFrameless(Widget* widget, bool frameless) {
    if (widget->isWindow() && frameless != bool(widget->windowFlags() & Qt::FramelessWindowHint)) {
        bool visible = widget->isVisible();
        widget->setWindowFlag(Qt::FramelessWindowHint, frameless);
        if (visible) widget->show();
    }
}

void RaiseTopmostWindows() {
    // Only X lets a program stack its windows; elsewhere the toolkit warns
    // at every raise.
    static const bool stacks = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!stacks) return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* top = dynamic_cast<Widget*>(window); top && top->topmost && top->isVisible()) top->raise();
}

void ActivateWidget(Widget* widget) {
    QWidget* window = widget->window();
    window->raise();
    window->activateWindow();
    RaiseTopmostWindows();
}

void SetWidgetTopmost(Widget* widget, bool topmost) {
    widget->topmost = topmost;
    Qt::WindowFlags flags = widget->windowFlags();
    if (bool(flags & Qt::WindowStaysOnTopHint) != topmost) {
        flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
        // Told to the native window as it is: setWindowFlags would replace
        // it with a new one (another id, a flicker, the place lost).
        widget->overrideWindowFlags(flags);
        if (QWindow* window = widget->windowHandle()) window->setFlags(flags);
        ShowTopmostState(widget, topmost);
    }
    // Above every other window, as SetWindowPos puts a window it pins; one
    // let go stays where it is, below the topmost ones.
    if (widget->isVisible()) RaiseTopmostWindows();
}

bool WidgetTopmost(Widget* widget) { return widget->topmost; }

void SetWidgetMinimized(Widget* widget, bool minimized) {
    Qt::WindowStates state = widget->windowState();
    widget->setWindowState(minimized ? (state | Qt::WindowMinimized) : (state & ~Qt::WindowMinimized));
}

bool WidgetMinimized(Widget* widget) { return widget->windowState() & Qt::WindowMinimized; }

void SetWidgetIcon(Widget* widget, HICON icon) { widget->setWindowIcon(IconOf(icon)); }

std::uint16_t KeyboardShiftState() {
    if (!qApp) return 0;
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    std::uint16_t shift = 0;
    if (m & Qt::ShiftModifier) shift |= ssShift;
    if (m & Qt::AltModifier) shift |= ssAlt;
    if (m & Qt::ControlModifier) shift |= ssCtrl;
    return shift;
}

}  // namespace qtbackend
