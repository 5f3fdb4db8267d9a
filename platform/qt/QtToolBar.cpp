// Tool buttons over the toolkit: a standard tool button each, inside the
// bar's window, so that the toolkit draws them and accessibility names them.
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionToolButton>

#include "platform/qt/Backend.h"
#include "platform/qt/QtComCtrls.h"

NativeToolButton::NativeToolButton(NativeWindow* bar, WORD commandId) : QToolButton(bar) {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(this, &QToolButton::clicked, this, [bar, commandId] { qtbackend::SendCommand(bar, commandId); });
}

namespace qtbackend {

ToolButton* CreateToolButton(Widget* bar, WORD commandId) {
    auto* button = new ToolButton(bar, commandId);
    button->show();
    return button;
}

void DestroyToolButton(ToolButton* button) { delete button; }

namespace {

// A hint says what a button does, where a caption such as " P " does not;
// without one, the caption with its blanks names the button (the shown
// text may be empty).
void NameButton(ToolButton* button) {
    button->setAccessibleName(button->toolTip().isEmpty() ? button->captionName : button->toolTip());
}

}  // namespace

void SetToolButtonText(ToolButton* button, const std::string& utf8Text, const std::string& utf8Name) {
    button->setText(QString::fromStdString(utf8Text));
    button->captionName = QString::fromStdString(utf8Name);
    NameButton(button);
}

void SetToolButtonToolTip(ToolButton* button, const std::string& utf8) {
    button->setToolTip(QString::fromStdString(utf8));
    NameButton(button);
}

void SetToolButtonEnabled(ToolButton* button, bool enabled) { button->setEnabled(enabled); }
void SetToolButtonVisible(ToolButton* button, bool visible) { button->setVisible(visible); }

void SetToolButtonGeometry(ToolButton* button, int left, int top, int width, int height) {
    button->setGeometry(left, top, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

int ToolButtonFitWidth(const std::string& utf8Text) {
    if (!qApp) return 0;
    QString text = QString::fromStdString(utf8Text);
    QFontMetrics metrics(QApplication::font("QToolButton"));
    QSize contents = metrics.size(Qt::TextShowMnemonic, text);
    // The toolkit's own button keeps a blank's width free on either side.
    contents.setWidth(contents.width() + metrics.horizontalAdvance(QLatin1Char(' ')) * 2);
    QStyleOptionToolButton option;
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    option.text = text;
    option.rect = QRect(QPoint(0, 0), contents);
    return QApplication::style()->sizeFromContents(QStyle::CT_ToolButton, &option, contents).width();
}

}  // namespace qtbackend
