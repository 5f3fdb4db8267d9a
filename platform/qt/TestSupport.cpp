/*
 * Acts on controls as a user or the window system would, and reads back what their toolkit widgets
 * then show. Much of the input is an event built on the stack and handed straight to the widget,
 * so its handlers have run when the helper returns. UserClick, UserKeyInList and RestingToolTip
 * instead go through Qt's window system interface, so Qt itself picks the receiver and keeps its
 * own focus and tool tip state. Tool button and list helpers first reach the native button or
 * inner tree, then read its properties or its accessibility interface. Recording accessibility
 * events relies on one shared pointer, set only while the recorded function runs.
 */
#include "platform/qt/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <qpa/qwindowsysteminterface.h>

#include "platform/qt/QtComCtrls.h"
#include "platform/qt/QtPrivate.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"

namespace platformtest {
namespace {

// Callers use the result without a null check, so a control must have a toolkit widget before it
// is passed to these helpers.
QWidget* WidgetOf(TWinControl* control) { return control->Widget(); }

// Left is covered by the default branch, so the result is never NoButton.
Qt::MouseButton QtButton(Button button) {
    switch (button) {
    case Button::Right: return Qt::RightButton;
    case Button::Middle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}

// The bits are independent: hold 3 gives Shift and Control together. HoldLeft is a mouse button,
// not a modifier, and is left to HeldButtons.
Qt::KeyboardModifiers Modifiers(int hold) {
    Qt::KeyboardModifiers m;
    if (hold & HoldShift) m |= Qt::ShiftModifier;
    if (hold & HoldControl) m |= Qt::ControlModifier;
    return m;
}

Qt::MouseButtons HeldButtons(int hold) { return (hold & HoldLeft) ? Qt::LeftButton : Qt::NoButton; }

// The point is in the widget's own coordinates, and the global position is derived from it so that
// the two agree. sendEvent returns after the handlers have run, which is why the event may live on
// the stack.
void SendMouse(TWinControl* control, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
               int hold) {
    QWidget* w = WidgetOf(control);
    QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Modifiers(hold));
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

// Call this before the code that opens the box, since a modal box blocks its caller; the timer
// then fires inside the box's own event loop. The timer belongs to qApp, so an application must
// exist.
void DismissNextMessageBox(std::function<void(const ModalBoxText&)> seen) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen = std::move(seen)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Another kind of modal widget, or a box not yet on screen, leaves the timer running for
        // another try 10 ms later. There is no time limit.
        if (!box || !box->isVisible()) return;
        // Stopped before the callback, so that an event loop run inside it cannot fire this again.
        // The deletion is deferred because the running lambda is held by the timer's own
        // connection.
        timer->stop();
        timer->deleteLater();
        seen({box->windowTitle().toStdString(), box->text().toStdString()});
        // Through the event queue, as a key press of the user arrives.
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        // The queue takes ownership of posted events, so they are made with new, unlike those
        // given to sendEvent. Qt drops them if the box is destroyed before their turn.
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    });
    timer->start();
}

// Counts any visible top-level widget, which includes popups and tool tips, not only forms.
int VisibleTopLevelWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) ++count;
    return count;
}

// Qt reports the buttons as they are after the event, so a press includes its own button. Pressing
// Right with HoldLeft reports Left and Right as down.
void Press(TWinControl* control, Button button, int x, int y, int hold) {
    SendMouse(control, QEvent::MouseButtonPress, QtButton(button), HeldButtons(hold) | QtButton(button), x, y, hold);
}

// A release leaves its own button out of the state: releasing Right with HoldLeft still reports
// Left, while releasing Left with HoldLeft reports none.
void Release(TWinControl* control, Button button, int x, int y, int hold) {
    SendMouse(control, QEvent::MouseButtonRelease, QtButton(button), HeldButtons(hold) & ~QtButton(button), x, y, hold);
}

// Qt replaces the second press of a double click by a double-click event, so the order is press,
// release, double click, release. A handler sees only one plain press.
void DoubleClick(TWinControl* control, Button button, int x, int y) {
    Press(control, button, x, y);
    Release(control, button, x, y);
    SendMouse(control, QEvent::MouseButtonDblClick, QtButton(button), QtButton(button), x, y, 0);
    Release(control, button, x, y);
}

void Click(TWinControl* control, Button button, int x, int y) {
    Press(control, button, x, y);
    Release(control, button, x, y);
}

// No button causes a move; a drag shows only in the held buttons, so pass HoldLeft to drag.
void Move(TWinControl* control, int x, int y, int hold) {
    SendMouse(control, QEvent::MouseMove, Qt::NoButton, HeldButtons(hold), x, y, hold);
}

void Enter(TWinControl* control, int x, int y) {
    QWidget* w = WidgetOf(control);
    QPointF local(x, y);
    QEnterEvent e(local, local, w->mapToGlobal(local));
    QCoreApplication::sendEvent(w, &e);
}

void Leave(TWinControl* control) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(WidgetOf(control), &e);
}

namespace {
// The pixel delta is left empty, so handlers have to work from the angle. The pointer is put just
// inside the widget's top left corner.
void SendWheel(TWinControl* control, QPoint angle, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    QWidget* w = WidgetOf(control);
    QPointF local(1, 1);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), angle, buttons, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}
}  // namespace

// Qt counts 120 units to a notch of a standard wheel, so -2 notches become a vertical angle of
// -240.
void Wheel(TWinControl* control, int notches, int hold) {
    SendWheel(control, QPoint(0, 120 * notches), HeldButtons(hold), Modifiers(hold));
}

// Both cases of a letter give the same key code: 'b' and 'B' both become Key_A + 1, which is
// Key_B. Case survives only in the text, as no Shift is reported for a capital. Digits pass
// through unchanged, because Qt's codes for them equal their character codes.
void Type(TWinControl* control, char key) {
    int qtKey = key >= 'a' && key <= 'z'   ? Qt::Key_A + (key - 'a')
                : key >= 'A' && key <= 'Z' ? Qt::Key_A + (key - 'A')
                                           : key;
    ToolkitKeyEvent typed{qtKey, 0, QString(QChar::fromLatin1(key)).toStdString()};
    PressKey(control, typed);
    ReleaseKey(control, typed);
}

void Focus(TWinControl* control) {
    QWidget* w = WidgetOf(control);
    w->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
    // Qt may not give the focus at once, for example while the window is not active. The event is
    // then sent directly: the widget's focus handler runs, but Qt's own record of the focused
    // widget does not change.
    if (!w->hasFocus()) QCoreApplication::sendEvent(w, &e);
}

// Only the handler is told. Qt's focus widget stays as it was, so hasFocus() can still be true
// afterwards.
void LoseFocus(TWinControl* control) {
    QFocusEvent e(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(WidgetOf(control), &e);
}

namespace {
void SendKey(TWinControl* control, QEvent::Type type, const ToolkitKeyEvent& key) {
    QKeyEvent e(type, key.key, Qt::KeyboardModifiers::fromInt(key.modifiers), QString::fromStdString(key.text),
                key.autoRepeat);
    QCoreApplication::sendEvent(WidgetOf(control), &e);
}
}  // namespace

void PressKey(TWinControl* control, const ToolkitKeyEvent& key) { SendKey(control, QEvent::KeyPress, key); }
void ReleaseKey(TWinControl* control, const ToolkitKeyEvent& key) { SendKey(control, QEvent::KeyRelease, key); }

void TurnWheel(TWinControl* control, int angleX, int angleY, int modifiers) {
    SendWheel(control, QPoint(angleX, angleY), Qt::NoButton, Qt::KeyboardModifiers::fromInt(modifiers));
}

// repaint() paints before it returns, whereas update() would only queue a paint.
void Repaint(TWinControl* control) { WidgetOf(control)->repaint(); }

void ResizeWindow(TWinControl* form, int width, int height) {
    QWidget* w = WidgetOf(form);
    w->resize(width, height);
    // Delivers what the resize has posted, such as layout requests, so the caller sees the settled
    // sizes.
    QCoreApplication::sendPostedEvents();
}

// close() sends a close event that the window may refuse, so the window can still be open
// afterwards.
void RequestClose(TWinControl* form) { WidgetOf(form)->close(); }

void SetApplicationActive(bool active) {
    QWindowSystemInterface::handleApplicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
    // The state change may be waiting in the window system queue; flushing delivers it before this
    // returns.
    QWindowSystemInterface::flushWindowSystemEvents();
}

// Even with 0 milliseconds the function waits for the event loop to run. With qApp as context it
// is dropped if the application goes first.
void Later(std::function<void()> function, int milliseconds) {
    QTimer::singleShot(milliseconds, qApp, std::move(function));
}

void QuitLoop() { QCoreApplication::exit(0); }

void ProcessEvents(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // The body runs once even for 0 milliseconds. Each pass is limited to about 10 ms, so the
    // elapsed time is checked often while events keep coming.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < milliseconds);
}

std::string ToolTipAt(TWinControl* control, int x, int y) {
    QWidget* w = WidgetOf(control);
    QToolTip::hideText();
    // This is the event Qt sends once the pointer has rested; sending it directly skips that wait.
    QHelpEvent e(QEvent::ToolTip, QPoint(x, y), w->mapToGlobal(QPoint(x, y)));
    QCoreApplication::sendEvent(w, &e);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

// Each image is represented by its width alone, so images of 16x16 and 32x32 give 16, 32. A null
// icon gives an empty list.
std::vector<int> IconSizes(HICON icon) {
    std::vector<int> sizes;
    for (QSize size : qtbackend::IconOf(icon).availableSizes()) sizes.push_back(size.width());
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

bool IconHasAlpha(HICON icon) {
    QIcon qicon = qtbackend::IconOf(icon);
    // Checked first because a null icon has no sizes: the loop would find nothing to object to and
    // the answer would be true.
    if (qicon.isNull()) return false;
    for (QSize size : qicon.availableSizes())
        if (!qicon.pixmap(size).toImage().hasAlphaChannel()) return false;
    return true;
}

// Copies of one QIcon share a cache key, while icons built separately differ even with equal
// pixels. This tests identity, not looks.
bool ApplicationIconIs(HICON icon) {
    return QApplication::windowIcon().cacheKey() == qtbackend::IconOf(icon).cacheKey();
}

// grab() renders the widget and its children afresh into an image. The value for a point outside
// has its top byte set, so it cannot be mistaken for white, which is 0x00FFFFFF.
COLORREF PixelOf(TWinControl* control, int x, int y) {
    QImage image = WidgetOf(control)->grab().toImage();
    return image.valid(x, y) ? qtbackend::ColorRefFromColor(QColor::fromRgb(image.pixel(x, y))) : 0xFFFFFFFF;
}

COLORREF ShownPixelOf(TWinControl* control, int x, int y) {
    QWidget* w = WidgetOf(control);
    QWidget* top = w->window();
    QPoint at = w->mapTo(top, QPoint(x, y));
    QScreen* screen = top->screen();
    if (!screen) return 0xFFFFFFFF;
    // The top-level window's id is used with a mapped point, because asking a child for winId()
    // would turn it into a native window of its own.
    QImage shown = screen->grabWindow(top->winId(), at.x(), at.y(), 1, 1).toImage();
    return shown.valid(0, 0) ? qtbackend::ColorRefFromColor(QColor::fromRgb(shown.pixel(0, 0))) : 0xFFFFFFFF;
}

bool WindowVisible(TWinControl* control) { return WidgetOf(control)->isVisible(); }
std::string WindowTitle(TWinControl* control) { return WidgetOf(control)->windowTitle().toStdString(); }
// A window of fixed size has equal minimum and maximum sizes. Freedom in one direction is enough
// to count as resizable.
bool WindowResizable(TWinControl* control) {
    QWidget* w = WidgetOf(control);
    return w->minimumSize() != w->maximumSize();
}
// geometry() leaves out the window frame, and for a child widget it is relative to the parent.
int WindowLeft(TWinControl* control) { return WidgetOf(control)->geometry().x(); }
int WindowTop(TWinControl* control) { return WidgetOf(control)->geometry().y(); }
int WindowWidth(TWinControl* control) { return WidgetOf(control)->width(); }
int WindowHeight(TWinControl* control) { return WidgetOf(control)->height(); }
// Reads the flag held by the widget, not the actual stacking on screen.
bool WindowKeptOnTop(TWinControl* control) { return WidgetOf(control)->windowFlags() & Qt::WindowStaysOnTopHint; }

namespace {
std::string ShapeName(Qt::CursorShape shape) {
    switch (shape) {
    case Qt::ArrowCursor: return "Arrow";
    case Qt::UpArrowCursor: return "UpArrow";
    case Qt::CrossCursor: return "Cross";
    case Qt::WaitCursor: return "Wait";
    case Qt::IBeamCursor: return "IBeam";
    case Qt::SizeVerCursor: return "SizeVer";
    case Qt::SizeHorCursor: return "SizeHor";
    case Qt::SizeBDiagCursor: return "SizeBDiag";
    case Qt::SizeFDiagCursor: return "SizeFDiag";
    case Qt::SizeAllCursor: return "SizeAll";
    case Qt::BlankCursor: return "Blank";
    case Qt::SplitVCursor: return "SplitV";
    case Qt::SplitHCursor: return "SplitH";
    case Qt::PointingHandCursor: return "PointingHand";
    case Qt::ForbiddenCursor: return "Forbidden";
    case Qt::WhatsThisCursor: return "WhatsThis";
    case Qt::BusyCursor: return "Busy";
    case Qt::DragCopyCursor: return "DragCopy";
    default: return "other";
    }
}
}  // namespace

std::string CursorShape(TWinControl* control) { return ShapeName(WidgetOf(control)->cursor().shape()); }

// An override cursor applies to the whole application and hides the widgets' own cursors, so
// CursorShape does not report it.
std::string ScreenCursorShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? ShapeName(cursor->shape()) : std::string();
}

namespace {

// Can be null; the helpers below then do nothing or return an empty, false or zero result.
QToolButton* ButtonOf(TToolButton* button) { return button->NativeButton(); }

// The cast is unchecked, so the view's widget must be a ListViewWindow.
QTreeWidget* TreeOf(TListView* view) { return static_cast<qtbackend::ListViewWindow*>(view->Widget())->tree; }

// A move names no causing button, and any other type is taken as the left one. The caller passes
// the buttons as they are after the event: left for a press, none for a release.
void SendMouseTo(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

void ClickToolButton(TToolButton* button) {
    QToolButton* b = ButtonOf(button);
    if (!b) return;
    QPoint centre = b->rect().center();
    SendMouseTo(b, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouseTo(b, QEvent::MouseButtonRelease, centre, Qt::NoButton);
}

std::string ToolButtonText(TToolButton* button) {
    QToolButton* b = ButtonOf(button);
    return b ? b->text().toStdString() : std::string();
}

std::string AccessibleName(TToolButton* button) {
    QToolButton* b = ButtonOf(button);
    // Qt creates the interface on demand and keeps ownership of it, so it must not be deleted
    // here.
    QAccessibleInterface* a = b ? QAccessible::queryAccessibleInterface(b) : nullptr;
    return a ? a->text(QAccessible::Name).toStdString() : std::string();
}

std::string ToolButtonToolTip(TToolButton* button) {
    QToolButton* b = ButtonOf(button);
    if (!b) return {};
    // Hiding through QToolTip takes a while; the label itself goes at once.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label")) w->hide();
    QPoint centre = b->rect().center();
    QHelpEvent e(QEvent::ToolTip, centre, b->mapToGlobal(centre));
    QCoreApplication::sendEvent(b, &e);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

bool ToolButtonEnabled(TToolButton* button) {
    QToolButton* b = ButtonOf(button);
    return b && b->isEnabled();
}

Box ToolButtonBox(TToolButton* button) {
    QToolButton* b = ButtonOf(button);
    // isVisibleTo() asks whether the button would show if its parent did, so a bar in a hidden
    // window still reports real positions.
    if (!b || !b->isVisibleTo(b->parentWidget())) return {0, 0, 0, 0};
    QRect g = b->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

int ListRowCount(TListView* view) { return TreeOf(view)->topLevelItemCount(); }

std::string ListCellText(TListView* view, int row, int column) {
    QTreeWidget* tree = TreeOf(view);
    // The rows as they are now, not as the last delayed layout left them.
    tree->doItemsLayout();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tree);
    // Any link of this chain may be null, and the result is then empty, just as for a cell without
    // text.
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, column) : nullptr;
    return cell ? cell->text(QAccessible::Name).toStdString() : std::string();
}

std::string ListHeaderText(TListView* view, int column) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(TreeOf(view));
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    return table ? table->columnDescription(column).toStdString() : std::string();
}

bool ListHeaderShown(TListView* view) { return !TreeOf(view)->isHeaderHidden(); }

void ClickListRow(TListView* view, int row) {
    QTreeWidget* tree = TreeOf(view);
    QTreeWidgetItem* item = tree->topLevelItem(row);
    if (!item) return;
    // Scrolling comes first because the item's rectangle is in viewport coordinates and moves with
    // it.
    tree->scrollToItem(item);
    QPoint at = tree->visualItemRect(item).center();
    // The rectangle spans all columns, so its centre may lie in a later one. Only the height is
    // kept from it; x goes 2 pixels in from the left edge, to hit the first column.
    at.setX(tree->visualItemRect(item).left() + 2);
    SendMouseTo(tree->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouseTo(tree->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void DragListColumnEdge(TListView* view, int column, int dx) {
    QHeaderView* header = TreeOf(view)->header();
    QWidget* target = header->viewport();
    // The last pixel inside the section: one starting at 100 and 80 wide is gripped at 179. With
    // dx 20 the release is at 199, which asks for a width of 100. The position already allows for
    // horizontal scrolling.
    QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
    SendMouseTo(target, QEvent::MouseButtonPress, edge, Qt::LeftButton);
    SendMouseTo(target, QEvent::MouseMove, edge + QPoint(dx, 0), Qt::LeftButton);
    SendMouseTo(target, QEvent::MouseButtonRelease, edge + QPoint(dx, 0), Qt::NoButton);
}

bool EditListCaption(TListView* view, const std::string& utf8) {
    QTreeWidget* tree = TreeOf(view);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &f2);
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    // Some rows may refuse editing, and an editor that was closed can linger hidden until it is
    // deleted, so finding one is not enough.
    if (!editor || !editor->isVisible()) return false;
    editor->setText(QString::fromStdString(utf8));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    // Qt's item delegate queues the commit after Return, so that the editor handles the key first.
    // Delivering posted events here stores the new caption before the caller looks at it.
    QCoreApplication::sendPostedEvents();
    return true;
}

namespace {

// Through the window system, delivered before this returns.
void SystemMouse(QWidget* target, QPoint at, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The window system addresses a top-level window, so the point is mapped to it and Qt finds
    // the child underneath. A widget covering the target would get the event instead. The window
    // needs a native handle by now.
    QWidget* top = target->window();
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        top->windowHandle(), QPointF(target->mapTo(top, at)), QPointF(target->mapToGlobal(at)), buttons, button, type);
}

// Tree, list and table all read as "list", and cell and tree item as "cell". Other roles keep
// their number, so they stay distinct.
std::string RoleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Window: return "frame";
    case QAccessible::Client: return "client";
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::Table: return "list";
    case QAccessible::Graphic: return "graphic";
    case QAccessible::Cell:
    case QAccessible::TreeItem: return "cell";
    case QAccessible::Button: return "button";
    default: return "role " + std::to_string(static_cast<int>(role));
    }
}

// A list view is reached at its list.
QAccessibleInterface* AccessibleOf(TWinControl* control) {
    // Unlike TreeOf, this accepts any control: the checked cast gives null for other widgets,
    // which are then queried themselves.
    QWidget* w = WidgetOf(control);
    if (auto* view = dynamic_cast<qtbackend::ListViewWindow*>(w)) w = view->tree;
    return QAccessible::queryAccessibleInterface(w);
}

// Borrowed from the running AccessibilityEventsDuring, whose local vector it points to; null at
// other times.
std::vector<std::string>* recordedEvents = nullptr;

void RecordEvent(QAccessibleEvent* event) {
    if (!recordedEvents) return;
    QAccessibleInterface* about = event->accessibleInterface();
    std::string what = event->type() == QAccessible::NameChanged
                           ? "name-changed"
                           : "event " + std::to_string(static_cast<int>(event->type()));
    // The name is read while the event is being delivered, giving for instance "name-changed
    // button Save". Without an interface only the kind of event is recorded.
    if (about) what += " " + RoleName(about->role()) + " " + about->text(QAccessible::Name).toStdString();
    recordedEvents->push_back(what);
}

}  // namespace

void UserClick(TWinControl* control, int x, int y) {
    QWidget* w = WidgetOf(control);
    SystemMouse(w, QPoint(x, y), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    SystemMouse(w, QPoint(x, y), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The mouse events are already delivered; this runs whatever they queued, such as follow-up
    // events and repaints.
    QCoreApplication::processEvents();
}

void UserKeyInList(TListView* view, const ToolkitKeyEvent& key) {
    QTreeWidget* tree = TreeOf(view);
    // Key events enter at the window and Qt passes them to its focus widget, so the tree must have
    // the focus first.
    tree->setFocus(Qt::OtherFocusReason);
    QWindow* window = tree->window()->windowHandle();
    auto modifiers = Qt::KeyboardModifiers::fromInt(key.modifiers);
    QString text = QString::fromStdString(key.text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, QEvent::KeyPress,
                                                                                        key.key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, QEvent::KeyRelease,
                                                                                        key.key, modifiers, text);
    QCoreApplication::processEvents();
}

std::string RestingToolTip(TToolButton* button) {
    QToolButton* b = ButtonOf(button);
    if (!b) return {};
    // A tip still showing from before would end the wait below at once and be returned as this
    // button's.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label")) w->hide();
    // A move with no button down is what starts Qt's own tool tip delay.
    SystemMouse(b, b->rect().center(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    QElapsedTimer waited;
    waited.start();
    // Waits in slices of about 20 ms so that Qt's timers can fire, and gives up after 3 seconds
    // with an empty result.
    while (!QToolTip::isVisible() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

bool WindowActive(TWinControl* form) { return WidgetOf(form)->isActiveWindow(); }

// winId() creates the native window if there is none yet, so asking can itself have an effect.
std::uint64_t NativeWindowId(TWinControl* form) { return WidgetOf(form)->winId(); }

std::string AccessibleRole(TWinControl* control) {
    QAccessibleInterface* a = AccessibleOf(control);
    return a ? RoleName(a->role()) : std::string();
}

std::string AccessibleName(TWinControl* control) {
    QAccessibleInterface* a = AccessibleOf(control);
    return a ? a->text(QAccessible::Name).toStdString() : std::string();
}

std::vector<std::string> AccessibleGraphics(TWinControl* control) {
    std::vector<std::string> graphics;
    QWidget* w = WidgetOf(control);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w);
    if (!window) return graphics;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        // Child widgets are backed by a QObject. A child interface without one stands for a
        // graphic control, which has no window of its own.
        if (child && !child->object())
            graphics.push_back(RoleName(child->role()) + " " + child->text(QAccessible::Name).toStdString());
    }
    return graphics;
}

// The vector is in place before the observer is set, and the observer is removed before the
// pointer is cleared. Calls must not be nested: the inner one clears both on its way out, and the
// outer one would record nothing more.
std::vector<std::string> AccessibilityEventsDuring(const std::function<void()>& run) {
    std::vector<std::string> events;
    recordedEvents = &events;
    qtbackend::SetAccessibilityObserver(RecordEvent);
    run();
    qtbackend::SetAccessibilityObserver(nullptr);
    recordedEvents = nullptr;
    return events;
}

std::string SystemClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
void SetSystemClipboardText(const std::string& utf8) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

// Members are destroyed in reverse order, so the painter goes before the image it paints on. Keep
// the image first.
struct TImageDC::Surface {
    QImage image;
    QPainter painter;
};

TImageDC::TImageDC(int width, int height, int dpiX, int dpiY, COLORREF fill) : surface_(new Surface) {
    surface_->image = QImage(width, height, QImage::Format_RGB32);
    surface_->image.fill(qtbackend::ColorFromColorRef(fill));
    // Painting begins only once the image has its final size and fill, since the painter holds on
    // to that image.
    surface_->painter.begin(&surface_->image);
    // The device context works on a painter it does not own. The surface is on the heap, so the
    // painter's address stays valid until the destructor.
    dc = qtbackend::CreatePainterDC(&surface_->painter, 0, dpiX, dpiY);
}

// The reverse of construction: the device context uses the painter and goes first, then painting
// ends, and only then is the image freed.
TImageDC::~TImageDC() {
    qtbackend::DestroyDC(dc);
    surface_->painter.end();
    delete surface_;
}

COLORREF TImageDC::Pixel(int x, int y) const {
    const QImage& image = surface_->image;
    return image.valid(x, y) ? qtbackend::ColorRefFromColor(QColor::fromRgb(image.pixel(x, y))) : 0xFFFFFFFF;
}

}  // namespace platformtest
