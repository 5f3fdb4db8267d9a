// The toolkit windows of windowed controls, and the one place where toolkit
// events become window messages.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>

#include "platform/qt/Backend.h"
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

WORD VirtualKey(const QKeyEvent* e) {
    int key = e->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WORD>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WORD>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return static_cast<WORD>(e->nativeVirtualKey() & 0xFF);
    }
}

}  // namespace

Widget::Widget(TWinControl* owner, bool topLevel) : QWidget(nullptr, topLevel ? Qt::Window : Qt::Widget), control(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
    if (!topLevel) setAttribute(Qt::WA_NoSystemBackground);
}

bool Widget::event(QEvent* e) {
    if (!control) return QWidget::event(e);
    TWinControl* c = control;
    switch (e->type()) {
    case QEvent::Paint: {
        QPainter painter(this);
        HWND window = c->HandleAllocated() ? c->Handle() : 0;
        HDC dc = CreatePainterDC(&painter, window);
        c->SetPaintDC(dc);
        c->Perform(WM_PAINT, 0, 0);
        if (control) c->SetPaintDC(0);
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
        c->Perform(WM_MOUSEMOVE, KeyState(m->buttons(), m->modifiers()), Position(m->position()));
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        auto delta = static_cast<std::int16_t>(w->angleDelta().y());
        WPARAM wParam = (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) |
                        KeyState(w->buttons(), w->modifiers());
        c->Perform(WM_MOUSEWHEEL, wParam, Position(w->globalPosition()));
        return true;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        c->Perform(WM_KEYDOWN, VirtualKey(k), 1);
        std::string bytes = Utf8ToCodePage(k->text().toStdString(), AnsiCodePage);
        if (control && !bytes.empty()) c->Perform(WM_CHAR, static_cast<unsigned char>(bytes[0]), 1);
        return true;
    }
    case QEvent::KeyRelease:
        c->Perform(WM_KEYUP, VirtualKey(static_cast<QKeyEvent*>(e)), 1);
        return true;
    case QEvent::FocusIn: c->Perform(WM_SETFOCUS, 0, 0); return QWidget::event(e);
    case QEvent::FocusOut: c->Perform(WM_KILLFOCUS, 0, 0); return QWidget::event(e);
    case QEvent::Enter: {
        // The pointer arrived: as on Windows, a move message tells where.
        auto* m = static_cast<QEnterEvent*>(e);
        c->Perform(WM_MOUSEMOVE, KeyState(QGuiApplication::mouseButtons(), m->modifiers()), Position(m->position()));
        return true;
    }
    case QEvent::Leave: c->MouseLeftWindow(); return true;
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

void SendCommand(Widget* widget, WORD id) {
    if (widget->control) widget->control->Perform(WM_COMMAND, id, 0);
}

Widget* CreateWidget(TWinControl* control, bool topLevel) { return new Widget(control, topLevel); }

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

void InvalidateWidget(Widget* widget, int left, int top, int width, int height) { widget->update(left, top, width, height); }
void InvalidateWidget(Widget* widget) { widget->update(); }

void SetWidgetFocusable(Widget* widget, bool focusable) { widget->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::ClickFocus); }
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

void ActivateWidget(Widget* widget) {
    QWidget* window = widget->window();
    window->raise();
    window->activateWindow();
}

void SetWidgetTopmost(Widget* widget, bool topmost) {
    widget->topmost = topmost;
    if (bool(widget->windowFlags() & Qt::WindowStaysOnTopHint) == topmost) return;
    bool visible = widget->isVisible();
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);  // hides the window
    if (visible) widget->show();
}

bool WidgetTopmost(Widget* widget) { return widget->topmost; }

void SetWidgetMinimized(Widget* widget, bool minimized) {
    Qt::WindowStates state = widget->windowState();
    widget->setWindowState(minimized ? (state | Qt::WindowMinimized) : (state & ~Qt::WindowMinimized));
}

bool WidgetMinimized(Widget* widget) { return widget->windowState() & Qt::WindowMinimized; }

void SetWidgetIcon(Widget* widget, HICON icon) { widget->setWindowIcon(IconOf(icon)); }

// ---- The event loop ------------------------------------------------------------

namespace {
TMethod<void()> idleHandler;
TMethod<void()> activateHandler;
QMetaObject::Connection idleConnection;
QMetaObject::Connection activateConnection;
int loopDepth = 0;
}  // namespace

void RunEventLoop() {
    ++loopDepth;
    QApplication::exec();
    --loopDepth;
}

void QuitEventLoop() { QCoreApplication::exit(0); }
bool EventLoopRunning() { return loopDepth > 0; }
void ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void SetIdleHandler(TMethod<void()> handler) {
    idleHandler = handler;
    if (!idleConnection && QAbstractEventDispatcher::instance())
        idleConnection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                          [] {
                                              if (idleHandler) idleHandler();
                                          });
}

void SetActivateHandler(TMethod<void()> handler) {
    activateHandler = handler;
    if (!activateConnection && qApp)
        activateConnection = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive && activateHandler) activateHandler();
        });
}

bool ApplicationActive() { return qApp && QGuiApplication::applicationState() == Qt::ApplicationActive; }

void SetApplicationIcon(HICON icon) {
    QIcon qicon = IconOf(icon);
    QApplication::setWindowIcon(qicon);
    for (QWidget* w : QApplication::topLevelWidgets()) w->setWindowIcon(qicon);
}

int ScreenWidth() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry().width() : 0;
}

int ScreenHeight() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry().height() : 0;
}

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
