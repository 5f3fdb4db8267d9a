// What screen readers see of the program's windows: a top-level window is a
// frame, and the graphic controls that a window paints (a paint box has no
// toolkit widget of its own) are named children of it.
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <vector>

#include "platform/qt/QtPrivate.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/CodePage.h"

namespace qtbackend {
namespace {

void (*accessibilityObserver)(QAccessibleEvent* event) = nullptr;

QString Utf8Text(const AnsiString& text) { return QString::fromStdString(CodePageToUtf8(text.view(), AnsiCodePage)); }

// The graphic controls a window paints, in the order of its controls.
std::vector<TControl*> GraphicControls(const Widget* window) {
    std::vector<TControl*> controls;
    if (!window || !window->control) return controls;
    for (int i = 0; i < window->control->ControlCount(); ++i)
        if (TControl* c = window->control->Controls(i); !c->IsWindowed()) controls.push_back(c);
    return controls;
}

class GraphicControlAccessible : public QAccessibleInterface {
public:
    GraphicControlAccessible(Widget* window, TControl* control) : window_(window), control_(control) {}

    // Gone with its window, or once its window no longer holds it.
    bool isValid() const override {
        if (!window_) return false;
        for (TControl* c : GraphicControls(window_))
            if (c == control_) return true;
        return false;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Its hint, else its text, else the name the program gave it.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        if (!control_->Hint().IsEmpty()) return Utf8Text(control_->Hint());
        if (!control_->Text().IsEmpty()) return Utf8Text(control_->Text());
        return Utf8Text(control_->Name());
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        return {window_->mapToGlobal(QPoint(control_->Left(), control_->Top())),
                QSize(control_->Width(), control_->Height())};
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        state.invisible = !control_->Visible() || !window_->isVisible();
        state.disabled = !control_->Enabled();
        return state;
    }

private:
    QPointer<Widget> window_;
    TControl* control_;
};

// A window of a control: a frame when it is a top-level window, with its
// graphic controls after its child windows.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(Widget* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override { return widget()->isWindow() ? QAccessible::Window : QAccessible::Client; }

    int childCount() const override {
        return QAccessibleWidget::childCount() + static_cast<int>(GraphicControls(Window()).size());
    }
    QAccessibleInterface* child(int index) const override {
        int windows = QAccessibleWidget::childCount();
        if (index < windows) return QAccessibleWidget::child(index);
        std::vector<TControl*> graphics = GraphicControls(Window());
        std::size_t at = static_cast<std::size_t>(index - windows);
        return at < graphics.size() ? Graphic(graphics[at]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        int index = QAccessibleWidget::indexOfChild(child);
        if (index >= 0) return index;
        std::vector<TControl*> graphics = GraphicControls(Window());
        for (std::size_t i = 0; i < graphics.size(); ++i)
            if (auto found = ids_.find(graphics[i]);
                found != ids_.end() && QAccessible::accessibleInterface(found->second) == child)
                return QAccessibleWidget::childCount() + static_cast<int>(i);
        return -1;
    }
    // Child windows lie above the graphic controls, which their parent paints.
    QAccessibleInterface* childAt(int x, int y) const override {
        if (QAccessibleInterface* found = QAccessibleWidget::childAt(x, y)) return found;
        std::vector<TControl*> graphics = GraphicControls(Window());
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
            QAccessibleInterface* graphic = Graphic(*it);
            if (graphic && !graphic->state().invisible && graphic->rect().contains(x, y)) return graphic;
        }
        return nullptr;
    }

private:
    Widget* Window() const { return static_cast<Widget*>(widget()); }

    // One interface for each graphic control, owned by the toolkit's cache
    // like every other; those of controls that have left go.
    QAccessibleInterface* Graphic(TControl* control) const {
        for (auto it = ids_.begin(); it != ids_.end();) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(it->second);
            if (known && known->isValid()) {
                ++it;
                continue;
            }
            if (known) QAccessible::deleteAccessibleInterface(it->second);
            it = ids_.erase(it);
        }
        auto found = ids_.find(control);
        if (found != ids_.end()) return QAccessible::accessibleInterface(found->second);
        auto* graphic = new GraphicControlAccessible(Window(), control);
        ids_[control] = QAccessible::registerAccessibleInterface(graphic);
        return graphic;
    }

    mutable std::map<TControl*, QAccessible::Id> ids_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // The windows of the layer are widgets of no class of their own.
    if (className != QLatin1String("QWidget")) return nullptr;
    auto* window = dynamic_cast<Widget*>(object);
    return window ? new WindowAccessible(window) : nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

bool AccessibilityListening() { return accessibilityObserver || QAccessible::isActive(); }

void NotifyAccessibility(QAccessibleEvent* event) {
    if (accessibilityObserver) accessibilityObserver(event);
    QAccessible::updateAccessibility(event);
}

void SetAccessibilityObserver(void (*observer)(QAccessibleEvent* event)) { accessibilityObserver = observer; }

}  // namespace qtbackend
