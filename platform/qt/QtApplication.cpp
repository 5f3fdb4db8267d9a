#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <cmath>
#include <memory>

#include "platform/qt/Backend.h"

namespace qtbackend {
namespace {

// QApplication keeps references to argc and argv for its whole life.
int appArgc = 1;
char appName[256];
char* appArgv[] = {appName, nullptr};

QApplication* app = nullptr;

int RoundedDpi(qreal dpi) { return dpi > 0 ? static_cast<int>(std::lround(dpi)) : 0; }

}  // namespace

void CreateApplication(const char* programName) {
    if (app) return;
    qsnprintf(appName, sizeof appName, "%s", programName && *programName ? programName : "zelmo");
    appArgc = 1;
    app = new QApplication(appArgc, appArgv);
}

void DestroyApplication() {
    delete app;
    app = nullptr;
}

bool HasApplication() { return app != nullptr; }

int ScreenLogicalDpiX() {
    QScreen* screen = app ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? RoundedDpi(screen->logicalDotsPerInchX()) : 0;
}

int ScreenLogicalDpiY() {
    QScreen* screen = app ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? RoundedDpi(screen->logicalDotsPerInchY()) : 0;
}

void ShowMessageBox(const std::string& utf8Text, const std::string& utf8Caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(utf8Caption),
                    QString::fromStdString(utf8Text), QMessageBox::Ok);
    box.exec();
}

}  // namespace qtbackend
