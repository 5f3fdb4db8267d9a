// The clipboard over the toolkit: the system clipboard of the display.
#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/Backend.h"

namespace qtbackend {

std::string ClipboardText() { return qApp ? QGuiApplication::clipboard()->text().toStdString() : std::string(); }

void SetClipboardText(const std::string& utf8) {
    if (qApp) QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

}  // namespace qtbackend
